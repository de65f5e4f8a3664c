// Built against a rules library only: must fail, since rules see no widget header.
#include <QWidget>

int main()
{
    QWidget window;
    return window.isVisible() ? 1 : 0;
}
