#include "app/QuitWithWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
// Watches the top window alone. The close it sees is still to be handled (and may be refused):
// the verdict is read once the close is done, from the window itself.
class EndAtClose : public QObject {
public:
    explicit EndAtClose(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_window && !m_window->isVisible())
                        QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};
}  // namespace

void endWithWindow(QWidget* window)
{
    QApplication::setQuitOnLastWindowClosed(false);
    new EndAtClose(window);
}
