#include "Rangeur.h"

#include "Pictures.h"
#include "TForm1.h"
#include "kit_App.h"
#include "kit_Browse.h"
#include "kit_Fonts.h"
#include "kit_Journal.h"
#include "kit_Language.h"
#include "kit_Theme.h"
#include "kit_WIN.h"

#include <QApplication>
#include <QEvent>

namespace {

const QString kThemeName = QStringLiteral("Metropolis UI Blue");

// Once the window's first frame is painted and the window is active, puts the tray icon in place
// and readies what its first key and its run would load, so that neither the first paint nor the
// run waits for it.
class WarmUpAfterFirstPaint final : public QObject {
public:
    explicit WarmUpAfterFirstPaint(TForm1 *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued: runs once this paint has been handed to the display.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_window->trayIcon();
                    kit_Journal::warmUp();
                    warmUpKeys();
                },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::WindowActivate && m_painted) {
            warmUpKeys();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void warmUpKeys()
    {
        if (!kit_WIN::WarmUpKeyInput(m_window))
            return;
        m_window->removeEventFilter(this);
        deleteLater();
    }

    TForm1 *m_window;
    bool m_painted = false;
};

} // namespace

void initialiseApplication(QApplication &app)
{
    kit_Language::installFrench(app);
    kit_Theme::registerThemes();
    app.setStyle(new kit_Theme::TRangeurStyle);
    app.setFont(kit_Fonts::windowFont());
    app.setWindowIcon(rangeurProgramIcon());
    // Ties the window to its launcher in docks and task switchers (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rangeur.Rangeur"));
    // Only the window's close routine (or the refusal) ends the program: a hidden window must
    // not end it on its own, nor may a session end run the close event.
    app.setQuitOnLastWindowClosed(false);
}

void warmUpAfterFirstPaint(TForm1 &window)
{
    window.installEventFilter(new WarmUpAfterFirstPaint(&window));
}

void applyProgramTheme()
{
    kit_Theme::TrySetStyle(kThemeName);
}

int runRangeur(QApplication &app, QStringList files, const RunOptions &options)
{
    initialiseApplication(app);
    applyProgramTheme();
    if (files.isEmpty() && options.askForFiles) {
        // A menu takes no dropped files: the chooser stands in for the drop. Cancelled, the run
        // ends as a refusal does, having read and written nothing.
        const std::optional<QStringList> chosen = kit_Browse::ChooseFiles(
            nullptr, QStringLiteral("Choisir les fichiers à ranger"), kit_WIN::GetDesktopDir());
        if (!chosen || chosen->isEmpty()) {
            if (options.endProcessWithLoop)
                kit::endProcess(0);
            return 0;
        }
        files = *chosen;
    }
    kit::setQuitEndsProcess(options.endProcessWithLoop);
    TForm1 form(files);
    warmUpAfterFirstPaint(form);
    form.show();
    if (options.onShown)
        options.onShown(form);
    app.exec();
    if (options.endProcessWithLoop)
        kit::endProcess(0);
    return 0;
}
