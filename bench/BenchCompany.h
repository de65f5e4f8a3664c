#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <vector>

class QElapsedTimer;

// The benchmark company: a company database with the given number of movements made by the
// demo generator, created once in `folder` and reused by later runs. Returns its path.
QString benchCompany(const QString &folder, qint64 movements, int cards);

// The options every benchmark takes: --hareket, --kart, --klasor and --tekrar.
struct BenchOptions
{
    QCommandLineOption movements;
    QCommandLineOption cards;
    QCommandLineOption folder;
    QCommandLineOption repeats;

    explicit BenchOptions(int defaultRepeats);
    void addTo(QCommandLineParser &parser) const;
    // The benchmark company the options name, made on first use.
    QString company(const QCommandLineParser &parser) const;
    int repeatCount(const QCommandLineParser &parser) const;
};

// The time a timer has run, in milliseconds.
double milliseconds(const QElapsedTimer &timer);
// The median of some measurements.
double median(std::vector<double> values);
// The peak resident memory of this process, in MB, as the kernel counts it (VmHWM).
double peakMegabytes();
