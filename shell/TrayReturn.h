#pragma once
#include "common/DesktopNotice.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class TrayIcon;
class QWidget;

// The program's window while it is hidden in the tray, and its way back when the tray goes: the
// whole of that state, beside the window.
//
// A tray that goes only for a moment (a panel or window manager that restarts) is waited for:
// for GraceMs the window stays hidden while a new X11 tray or StatusNotifier host may come, and
// the icon goes there. Only when none comes does the window come back, without the user: it
// asks for attention, takes the keyboard from nobody where the manager lets it refuse it (no
// input hint, no offers of it, no user time, minimised where a manager runs), hands it back where
// a manager gives it all the same, and until the user brings it back (their click into it, their
// restore of the window the manager keeps minimised, their click on the tray icon) no key and no
// click reaches a control; that click only brings them back, and the window takes the keyboard
// where the manager left it elsewhere. The manager's own focus or activation, and keys, bring
// nobody back. Where a window shown without the user would take their keyboard all the
// same (sway, which keeps no window minimised), the window stays hidden instead and the
// desktop's notice says so; its action brings the window back as the tray's would.
class TrayReturn : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // How long a tray that went is waited for, in real milliseconds (tests scale it).
    static constexpr int GraceMs = 5000;

    // `trayThere` says whether the desktop offers a tray now; `backOnScreen` puts the window in
    // use again (the driver status) once it stands on the screen.
    TrayReturn(QWidget* window, TrayIcon* icon, std::function<bool()> trayThere, std::function<void()> backOnScreen);
    ~TrayReturn() override;

    // The window was hidden to the tray, its icon shown.
    void hiddenInTray();
    // The user brought the window back from the tray (its icon, its menu) or restored it.
    void userBroughtIt();
    // The program ends: the window stays where it is.
    void stop();
    // The desktop notice's texts, in the current language: its heading, what it says, its action.
    void setNoticeTexts(const QString& summary, const QString& body, const QString& action);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    // The user asked for the window from the desktop's notice: it comes back as from the tray.
    void userAsksForTheWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // A tray came or went.
    void trayChanged();

private:
    enum class Stage { Off, InTray, TrayGone, AtTheNotice, BackWithoutUser };

    void trayGone();
    void trayBack();
    void comeBack();
    // Under the window shown (after the desktop's notice where it failed).
    void showWithoutUser();
    // How the user came back: seen by UserPresence (or as the window went into the tray again),
    // by their click into the window, or by their restore of the window the manager kept
    // minimised.
    enum class Way { Presence, Click, Restore };
    void windowStateChanged();
    void userBack(Way way);
    // Gives the window (or the dialog that showed over it) the keyboard where the manager left it
    // elsewhere after the user came back `way` at X server time `time`.
    void keyboardToTheUser(unsigned long time, Way way);
    void watchInput(bool watch);
    void acceptFocus(bool accept);

    QWidget* m_window;
    TrayIcon* m_icon;
    std::function<bool()> m_trayThere;
    std::function<void()> m_backOnScreen;
    Stage m_stage = Stage::Off;
    // Runs while a new tray is waited for.
    QTimer m_grace;
    bool m_watchingInput = false;
    // The release of the click that brought the user back, kept from the window too (QEvent::None
    // for none).
    QEvent::Type m_releaseTaken = QEvent::None;
    // When the window came back, and the other program's window that had the keyboard then (0
    // for none).
    QElapsedTimer m_returnedAt;
    unsigned long m_keyboardBefore = 0;
    // The window came back minimised; the manager keeps it so (in its task list, not mapped as a
    // normal window): its restore is the user's.
    bool m_minimised = false;
    bool m_settled = false;
    DesktopNotice m_notice;
    QString m_noticeSummary;
    QString m_noticeBody;
    QString m_noticeAction;
};
