/*
 * Every public call here builds a BoxRequest and passes it through runBox. runBox answers mrCancel
 * at once while a quit is requested, then runs the before-box hook, then lets a test responder
 * answer if one is set. Only without a responder does it show a Box: application-modal, plain
 * text, French button labels, centred on the primary screen. The hook and the responder are
 * function-local statics replaced by setBeforeBox and setResponder. A refusal comes back as mrNo
 * in boxes holding Oui or Non, and as mrCancel otherwise.
 */
#include "kit_Dialogs.h"

#include "kit_App.h"
#include "kit_FocusRing.h"
#include "kit_Text.h"
#include "kit_Title.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace kit_Dialogs {

namespace {

Responder &responder()
{
    static Responder r;
    return r;
}

std::function<void()> &beforeBox()
{
    static std::function<void()> hook;
    return hook;
}

// QMessageBox treats its close button as a press of the escape button; here closing the box
// always means Cancel, whatever buttons it has.
class Box final : public QMessageBox {
public:
    // The text is shown with wrap points in its long words: a path of thousands of characters
    // would run off the screen. (Its text cannot be selected or copied here.)
    Box(Icon icon, const QString &caption, const QString &text)
        : QMessageBox(icon, caption, kit::wrappableAnywhere(text))
    {
        // The buttons' focus frame is dark enough for their face, not for the blue around them.
        new TFocusRing(this);
    }
    // Set when the box closes with no button clicked; runBox reads it after exec() to treat that
    // close as a refusal.
    bool closedByCloseButton = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Checked before the base handler, which records the escape button as the clicked one.
        if (!clickedButton())
            closedByCloseButton = true;
        QMessageBox::closeEvent(event);
    }
    void showEvent(QShowEvent *event) override
    {
        // The base handler runs first so the frame has its final size before it is centred.
        QMessageBox::showEvent(event);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            // Centred on the whole screen's geometry, not its available area.
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
};

QMessageBox::Icon iconOf(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    // mtCustom, and any value the switch does not list, gets no icon.
    return QMessageBox::NoIcon;
}

TModalResult runBox(const BoxRequest &request)
{
    if (kit::quitRequested())
        return TModalResult::mrCancel;
    if (beforeBox())
        beforeBox()();
    if (responder())
        return responder()(request);

    Box box(iconOf(request.kind), request.caption, request.text);
    box.setWindowModality(Qt::ApplicationModal);
    // File names are shown as they are: a name such as "<h1>a.txt" is no markup.
    box.setTextFormat(Qt::PlainText);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    if (request.buttons & mbYes)
        yes = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
    if (request.buttons & mbNo)
        no = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
    if (request.buttons & mbOK)
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (request.buttons & mbCancel)
        cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // OK outranks Oui unless another button is asked for and present: Oui|Non with mbNo gives Non;
    // OK|Annuler with mbOK gives OK. A box with only Non and Annuler falls back to Annuler.
    QPushButton *def = ok ? ok : yes;
    if (request.defaultButton == mbCancel && cancel)
        def = cancel;
    else if (request.defaultButton == mbNo && no)
        def = no;
    else if (request.defaultButton == mbYes && yes)
        def = yes;
    box.setDefaultButton(def ? def : cancel);
    // Escape presses Annuler, else Non, else OK: in a box with only OK, Escape is an acceptance.
    QPushButton *refusal = cancel ? cancel : no;
    box.setEscapeButton(refusal ? refusal : ok);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    // In a box with Oui or Non, closing, Escape, Non or Annuler all give mrNo; only OK gives mrOk.
    if (yes || no) {
        if (box.closedByCloseButton || !clicked || clicked == no || clicked == cancel)
            return TModalResult::mrNo;
        return clicked == yes ? TModalResult::mrYes : TModalResult::mrOk;
    }
    if (box.closedByCloseButton || !clicked || clicked == cancel)
        return TModalResult::mrCancel;
    return TModalResult::mrOk;
}

} // namespace

QString captionOf(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Avertissement");
    case TMsgDlgType::mtError:
        return QStringLiteral("Erreur");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Informations");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirmer");
    case TMsgDlgType::mtCustom:
        break;
    }
    // mtCustom boxes carry the program title as caption.
    return kit::programTitle();
}

TModalResult MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton)
{
    return runBox({kind, captionOf(kind), text, buttons, defaultButton});
}

void ShowWarning(const QString &text)
{
    MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
}

bool AskConfirm(const QString &text, TMsgDlgType kind)
{
    // True only for a click on OK or Enter; Escape, the close button or a pending quit give false.
    return MessageDlg(text, kind, TMsgDlgButtons(mbOK) | mbCancel, mbOK) == TModalResult::mrOk;
}

void ShowPlainMessage(const QString &text)
{
    MessageDlg(text, TMsgDlgType::mtCustom, mbOK);
}

void ShowInformation(const QString &text)
{
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK);
}

bool AskYesNo(const QString &text)
{
    // A pending quit returns mrCancel, which also reads as false here.
    return runBox({TMsgDlgType::mtConfirmation, captionOf(TMsgDlgType::mtConfirmation), text,
                   TMsgDlgButtons(mbYes) | mbNo, mbYes}) == TModalResult::mrYes;
}

void ShowReport(const QString &text, const QString &details)
{
    runBox({TMsgDlgType::mtInformation, captionOf(TMsgDlgType::mtInformation), text, mbOK, mbOK,
            details});
}

void ShowErrorBox(const QString &message, const QString &reason)
{
    QString text = kit::errorBoxText(message);
    // A reason such as "disk full" adds a blank line, then "(disk full)" on a line of its own.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n(") + reason + u')';
    runBox({TMsgDlgType::mtError, kit::programTitle(), text, mbOK, mbOK});
}

void setBeforeBox(std::function<void()> hook)
{
    beforeBox() = std::move(hook);
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace kit_Dialogs
