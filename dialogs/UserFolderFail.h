#pragma once
#include "common/DialogFrame.h"

#include <QStringList>

// Notice at start that settings of this program cannot be kept. Either its per-user data folder
// cannot be made or written (the program runs, but the settings, macros and profile choices kept
// there are not written while it cannot be: the notice names the folder and asks for disk space or
// the right to write), or the lock file beside one of the settings stores cannot be used (a folder or something
// else that no write can take stands in its place: that store's changes wait, and are written
// once it is removed while the program runs; the notice names it and asks for its removal).
// Either way the other files are written as usual, and the mice keep their own settings.
class UserFolderFail : public DialogFrame {
    Q_OBJECT
public:
    enum class Reason { Folder, StoreLock };

    // The data folder cannot be used.
    explicit UserFolderFail(QWidget* parent = nullptr);
    // Something stands where a settings lock goes: `inTheWay` holds the full path of each. The
    // notice names them (a user who started the program from a menu never sees its output),
    // wrapped at their separators, a path too long for the notice shortened in its middle.
    explicit UserFolderFail(const QStringList& inTheWay, QWidget* parent = nullptr);

public slots:
    void on_CloseButton_clicked();
    void on_NewHong_clicked();

protected:
    void applyText(const QString& element, const QString& text) override;

private:
    UserFolderFail(Reason reason, const QStringList& paths, QWidget* parent);
    QString pathsText(const QString& format) const;

    Reason m_reason = Reason::Folder;
    QStringList m_inTheWay;  // the folder, or the locks in the way
};
