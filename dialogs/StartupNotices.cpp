// The one-button notices of start-up and of the profile import and export.
#include "dialogs/ExeIsRun.h"
#include "dialogs/ExportFail.h"
#include "dialogs/InportFail.h"
#include "dialogs/QuestiondialogB.h"
#include "dialogs/UserFolderFail.h"

#include "common/AppPaths.h"
#include "device/SharedFlags.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>

namespace {
// The label rectangle that the start-up notice and the import notice use, and that the export
// notice inherits from the import layout; the user-folder notice sets its own taller one.
const QRect NoticeLabel(0, 30, 301, 71);
// The single confirm button of each notice. Its name "NewHong" is the one the on_NewHong_clicked
// slots below answer to; the user-folder layout keeps its name and text but moves it lower.
const DialogLayout::Button ConfirmButton{QStringLiteral("NewHong"), QRect(100, 110, 90, 24), QStringLiteral("确定")};

// "label_2" and "PleaseStop" are listed as elements, but ExeIsRun::applyText only stores their
// texts; they appear only when SetLabel2Text or SetPleaseStopText puts them into the label.
DialogLayout exeIsRunLayout()
{
    DialogLayout setup;
    setup.frameName = QStringLiteral("DeleteConfirmA");
    setup.section = QStringLiteral("EXEIsRun");
    setup.elements = QStringList{QStringLiteral("label"), QStringLiteral("NewHong"), QStringLiteral("label_2"),
                                QStringLiteral("PleaseStop")};
    setup.label = NoticeLabel;
    setup.labelText = QStringLiteral("Confirm Delete");
    setup.buttons = {ConfirmButton};
    return setup;
}

DialogLayout inportFailLayout()
{
    DialogLayout setup;
    setup.frameName = QStringLiteral("InportFailA");
    setup.section = QStringLiteral("InportFail");
    setup.elements = QStringList{QStringLiteral("label"), QStringLiteral("label_1"), QStringLiteral("NewHong")};
    setup.label = NoticeLabel;
    setup.labelText = QStringLiteral("Config does not match the device");
    setup.buttons = {ConfirmButton};
    return setup;
}

// Built on the import layout, so it inherits its label rectangle and button; only the element
// list, names and default text differ, and "label_1" is dropped.
DialogLayout exportFailLayout()
{
    DialogLayout setup = inportFailLayout();
    setup.frameName = QStringLiteral("ExportFailA");
    setup.section = QStringLiteral("ExportFail");
    setup.elements = QStringList{QStringLiteral("label"), QStringLiteral("NewHong")};
    setup.labelText = QStringLiteral("The profile could not be saved");
    return setup;
}

// Taller than the other notices: the text names the paths in the way and what to do.
DialogLayout userFolderFailLayout(const QString& labelText)
{
    // Copies the import layout, then replaces the size, the label rectangle, the font size, the
    // button position and the text.
    DialogLayout setup = inportFailLayout();
    setup.frameName = QStringLiteral("UserFolderFailA");
    setup.section = QStringLiteral("UserFolderFail");
    setup.elements = QStringList{QStringLiteral("label"), QStringLiteral("label_1"), QStringLiteral("NewHong")};
    setup.size = QSize(300, 316);
    setup.label = QRect(0, 25, 301, 249);
    setup.labelPointSize = 9;
    setup.labelText = labelText;
    setup.buttons = {{ConfirmButton.name, QRect(100, 284, 90, 24), ConfirmButton.text}};
    setup.stretchBackground = true;
    return setup;
}

// A path that wraps in a label: a break may come after each separator, and within a long name.
QString breakablePath(const QString& path)
{
    const QChar breakHere(0x200B);  // zero width space
    QString text;
    int sinceBreak = 0;
    // The counter resets at every separator and counts only the other characters, because the `||`
    // stops before `++sinceBreak` on a separator. Example: "abcdefghijklmn" gets a break after
    // "l", its 12th character, and then goes on with "mn".
    for (const QChar c : path) {
        text += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || ++sinceBreak >= 12) {
            text += breakHere;
            sinceBreak = 0;
        }
    }
    return text;
}

// At most `keep` characters of `path`: its start and its end (the name), "…" between them.
QString shortenedPath(const QString& path, int keep)
{
    if (path.size() <= keep)
        return path;
    // The tail takes the larger half of what remains beside the ellipsis, so the file name at the
    // end survives. Example: 20 characters with keep 9 gives tail 4, the first 4 characters, "…",
    // and the last 4, which is 9 characters in all.
    const int tail = keep / 2;
    return path.left(keep - tail - 1) + QChar(0x2026) + path.right(tail);
}
// Lists no buttons, so QuestiondialogB is closed only through its close button.
DialogLayout questionBLayout()
{
    DialogLayout setup;
    setup.frameName = QStringLiteral("QuestionB");
    setup.section = QStringLiteral("QuestionB");
    setup.elements = QStringList{QStringLiteral("label")};
    setup.label = QRect(0, 30, 301, 60);
    setup.labelText = QStringLiteral("  Do not insert multiple identical devices");
    return setup;
}
}  // namespace

ExeIsRun::ExeIsRun(QWidget* parent)
    : DialogFrame(exeIsRunLayout(), parent)
{
    finishSetup();
}

void ExeIsRun::applyText(const QString& element, const QString& text)
{
    if (element == QLatin1String("label_2"))
        m_label2Text = text;
    else if (element == QLatin1String("PleaseStop"))
        m_pleaseStopText = text;
    else
        DialogFrame::applyText(element, text);
}

void ExeIsRun::SetLabel2Text()
{
    label()->setText(m_label2Text);
}

void ExeIsRun::SetPleaseStopText()
{
    label()->setText(m_pleaseStopText);
}

void ExeIsRun::on_CloseButton_clicked()
{
    close();
}

void ExeIsRun::on_NewHong_clicked()
{
    close();
}

InportFail::InportFail(QWidget* parent)
    : DialogFrame(inportFailLayout(), parent)
{
    finishSetup();
}

InportFail::InportFail(int resultText, QWidget* parent)
    : DialogFrame(inportFailLayout(), parent)
    , m_resultText(resultText)
{
    finishSetup();
}

void InportFail::applyText(const QString& element, const QString& text)
{
    // A non-negative result fixed at construction wins; otherwise the shared ImportResult at the
    // moment the text arrives decides. Result 1 shows "label", result 2 shows "label_1", and any
    // other value keeps the layout's default text.
    const int result = m_resultText >= 0 ? m_resultText : ImportResult.load();
    if (element == QLatin1String("label")) {
        if (result == 1)
            label()->setText(text);
    } else if (element == QLatin1String("label_1")) {
        if (result == 2)
            label()->setText(text);
    } else {
        DialogFrame::applyText(element, text);
    }
}

void InportFail::on_CloseButton_clicked()
{
    close();
}

void InportFail::on_NewHong_clicked()
{
    close();
}

ExportFail::ExportFail(QWidget* parent)
    : DialogFrame(exportFailLayout(), parent)
{
    finishSetup();
}

void ExportFail::on_CloseButton_clicked()
{
    close();
}

void ExportFail::on_NewHong_clicked()
{
    close();
}

UserFolderFail::UserFolderFail(QWidget* parent)
    : UserFolderFail(Reason::Folder, {AppPaths::userDataDir()}, parent)
{
}

UserFolderFail::UserFolderFail(const QStringList& inTheWay, QWidget* parent)
    : UserFolderFail(Reason::StoreLock, inTheWay, parent)
{
}

UserFolderFail::UserFolderFail(Reason reason, const QStringList& paths, QWidget* parent)
    : DialogFrame(userFolderFailLayout(reason == Reason::Folder ? QStringLiteral("The user data folder cannot be written: %1")
                                                                : QStringLiteral("A settings lock file is in the way: %1")),
                  parent)
    , m_reason(reason)
    , m_inTheWay(paths)
{
    // A path is shown as it is, whatever characters it holds.
    label()->setTextFormat(Qt::PlainText);
    // The layout's text with its "%1" is filled with the paths now, before finishSetup, so the
    // notice names them even when no language text replaces it.
    label()->setText(pathsText(label()->text()));
    finishSetup();
}

void UserFolderFail::applyText(const QString& element, const QString& text)
{
    // "label" tells of the folder, "label_1" of a store's lock.
    if (element == QLatin1String("label")) {
        // The text for the other reason is dropped, so the label always tells of the reason this
        // notice was made for.
        if (m_reason == Reason::Folder)
            label()->setText(pathsText(text));
    } else if (element == QLatin1String("label_1")) {
        if (m_reason == Reason::StoreLock)
            label()->setText(pathsText(text));
    } else {
        DialogFrame::applyText(element, text);
    }
}

// `format` with the paths named for its "%1" (after it, where a language file has none),
// shortened in their middle until the whole fits the label.
QString UserFolderFail::pathsText(const QString& format) const
{
    const QLabel* shown = label();
    const int margin = shown->margin();
    // The space available for text is the contents rectangle less the label's margin on each side.
    const QRect room = shown->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(shown->font());
    int longest = 0;
    for (const QString& path : m_inTheWay)
        longest = qMax(longest, path.size());
    // The first try keeps every path whole, because shortenedPath leaves alone any path of at most
    // `keep` characters. Each later try cuts 4 more characters. The loop always ends: at `keep` 12
    // or below the text is returned even if it overflows, and an empty path list returns at once
    // with `keep` 0.
    for (int keep = longest;; keep -= 4) {
        QStringList paths;
        for (const QString& path : m_inTheWay)
            paths << breakablePath(shortenedPath(QDir::toNativeSeparators(path), keep));
        const QString joined = paths.join(QLatin1Char('\n'));
        const QString text = format.contains(QLatin1String("%1")) ? format.arg(joined) : format + QLatin1Char('\n') + joined;
        // Measured at the label's width with an unbounded height, so the needed height reflects
        // the word wrapping at the zero width spaces.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        if ((needed.height() <= room.height() && needed.width() <= room.width()) || keep <= 12)
            return text;
    }
}

void UserFolderFail::on_CloseButton_clicked()
{
    close();
}

void UserFolderFail::on_NewHong_clicked()
{
    close();
}

QuestiondialogB::QuestiondialogB(QWidget* parent)
    : DialogFrame(questionBLayout(), parent)
{
    finishSetup();
}

void QuestiondialogB::on_CloseButton_clicked()
{
    close();
}
