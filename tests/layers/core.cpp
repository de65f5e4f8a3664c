// Built against a rules library only: must build, so that the widget check fails for the
// widget header alone and not for the way it is built.
#include <QString>

int main()
{
    const QString text = QStringLiteral("kural");
    return text.isEmpty() ? 1 : 0;
}
