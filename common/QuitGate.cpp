#include "common/QuitGate.h"

#include "common/OwnedDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

bool gateShut = false;

bool modal(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_ShowModal) || widget->isModal();
}

// Ends a dialog as cancelled, past a reject() that a busy dialog refuses: its exec() returns once
// the loops above it have.
void endDialog(QDialog* dialog)
{
    dialog->done(QDialog::Rejected);
}

// Qt's own dialogs (a file dialog) and menus, which do not ask the gate: ended once they show.
class LateWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !gateShut || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && modal(dialog) && !qobject_cast<OwnedDialog*>(dialog)) {
            QMetaObject::invokeMethod(dialog, [dialog] { endDialog(dialog); }, Qt::QueuedConnection);
        } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
            QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

QPointer<LateWindows> lateWindows;

}  // namespace

namespace QuitGate {

void shut()
{
    gateShut = true;
    if (!lateWindows && qApp) {
        lateWindows = new LateWindows(qApp);
        qApp->installEventFilter(lateWindows);
    }
    // Every open menu first: one may run over a dialog.
    for (int left = 16; left > 0 && QApplication::activePopupWidget(); --left)
        QApplication::activePopupWidget()->close();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QList<QPointer<QDialog>> open;
    for (QWidget* window : windows) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !modal(dialog))
            continue;
        const auto* owned = qobject_cast<OwnedDialog*>(dialog);
        if (dialog->isVisible() || (owned && owned->waitsForOwner()))
            open << dialog;
    }
    // Ending one may end another (a dialog that follows the one it was opened over).
    for (const QPointer<QDialog>& dialog : qAsConst(open)) {
        if (dialog)
            endDialog(dialog);
    }
}

bool isShut()
{
    return gateShut;
}

void reopen()
{
    gateShut = false;
}

}  // namespace QuitGate
