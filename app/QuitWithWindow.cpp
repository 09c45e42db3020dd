#include "app/QuitWithWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
class OtherWindowsOutOfCount : public QObject {
public:
    explicit OtherWindowsOutOfCount(QWidget* window)
        : QObject(qApp)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget != m_window)
                widget->setAttribute(Qt::WA_QuitOnClose, false);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};
}  // namespace

void quitOnlyWithWindow(QWidget* window)
{
    new OtherWindowsOutOfCount(window);
}
