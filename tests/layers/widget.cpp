// Built against a rules library only: must fail, since rules see no widget. The header is named
// with its module's folder, which Qt Core's include path reaches: the program then fails to
// link, as a plain <QWidget> fails to compile.
#include <QtWidgets/QWidget>

int main()
{
    QWidget window;
    return window.isVisible() ? 1 : 0;
}
