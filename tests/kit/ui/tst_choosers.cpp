// The real folder and file choosers, driven with the keyboard: French texts, columns that show
// their whole header and contents, and what each returns.
#include "FileHelpers.h"
#include "TestEnvironment.h"
#include "kit_Browse.h"
#include "kit_Language.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {

// What the test saw of the open chooser.
struct Seen {
    // Window title read while the chooser is still open; it is compared only after the blocking
    // chooser call has returned.
    QString title;
    // Texts of the push buttons in the chooser's button box, with '&' removed so that a mnemonic
    // label such as "&Ouvrir" compares equal to "Ouvrir".
    QStringList buttons;
    // Text in column 2 of the model for the "sous-dossier" entry, which the tests expect to read
    // "Dossier" in French.
    QString folderType;
    // Header labels of the columns narrower than their contents or label need, plus the marker
    // "beyond the view" when column 3 ends past the viewport's right edge; empty means nothing is
    // cut.
    QStringList cutColumns;
};

// Yields null both when no modal widget is active and when the active one is not a QFileDialog.
QFileDialog *openChooser()
{
    return qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
}

// Looks at the open chooser once it lists `folder`'s entry `name`, then runs `act` on it.
void whenListed(const QString &folder, const QString &name, Seen &seen,
                const std::function<void(QFileDialog *)> &act)
{
    // The chooser calls block in their own event loop, so a zero timer set before the call fires
    // inside that loop. Everything is captured by copy except `seen`, which the test reads after
    // the call returns. A failed check inside returns from the lambda before `act` runs.
    QTimer::singleShot(0, [=, &seen] {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openChooser()) && dialog->isVisible());
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        QVERIFY(model);
        // Column 2 is used because the model fills rows asynchronously: the entry counts as listed
        // only once that column has text, and the check at the next line polls until it does.
        const QModelIndex entry = model->index(folder + '/' + name, 2);
        QTRY_VERIFY(entry.isValid() && !entry.data().toString().isEmpty());
        seen.title = dialog->windowTitle();
        for (QPushButton *b :
             dialog->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
            seen.buttons << b->text().remove('&');
        seen.folderType =
            model->index(folder + QStringLiteral("/sous-dossier"), 2).data().toString();
        QHeaderView *header = view->header();
        // Polls until column 3 has a width, so the widths below are read after the view has laid
        // out its columns.
        QTRY_VERIFY(header->sectionSize(3) > 0);
        for (int c = 0; c < header->count(); ++c) {
            // A column needs the larger of its label's hint and its widest cell. For example, a
            // label hint of 60 and contents of 80 give 80, so a section of 70 is reported as cut.
            // Column 0 is left out of the check.
            const int needed =
                std::max(header->sectionSizeHint(c),
                         static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c));
            if (c > 0 && header->sectionSize(c) < needed)
                seen.cutColumns << model->headerData(c, Qt::Horizontal).toString();
        }
        // Column 3's viewport position plus its width is its right edge; an edge wider than the
        // viewport means it would need scrolling to be seen.
        if (header->sectionViewportPosition(3) + header->sectionSize(3) > view->viewport()->width())
            seen.cutColumns << QStringLiteral("beyond the view");
        act(dialog);
    });
}

} // namespace

class TestChoosers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filesChooser_data();
    void filesChooser();
    void folderChooser();
    void cleanupTestCase();

private:
    // Created in initTestCase and released in cleanupTestCase, so every test function shares the
    // same folder tree.
    std::unique_ptr<TestHome> m_home;
};

void TestChoosers::initTestCase()
{
    // Installed before any chooser opens, so titles, buttons and the type column come out in
    // French.
    kit_Language::installFrench(*qApp);
    m_home = std::make_unique<TestHome>();
    // mkpath makes both docs and its subfolder in one call.
    QDir(m_home->path()).mkpath(QStringLiteral("docs/sous-dossier"));
    makeFile(m_home->filePath("docs/facture janvier.pdf"), "a");
    makeFile(m_home->filePath("docs/relevé.txt"), "b");
}

void TestChoosers::filesChooser_data()
{
    QTest::addColumn<QString>("typed"); // then Enter; empty: Escape
    QTest::addColumn<QStringList>("chosen");
    // Each name is quoted and the names are separated by a space; this is how the file name field
    // takes several files at once.
    QTest::newRow("two files") << R"("facture janvier.pdf" "relevé.txt")"
                               << QStringList{"facture janvier.pdf", "relevé.txt"};
    QTest::newRow("one file") << "relevé.txt" << QStringList{"relevé.txt"};
    QTest::newRow("cancelled") << "" << QStringList{};
}

void TestChoosers::filesChooser()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, chosen);
    const QString folder = m_home->filePath("docs");
    Seen seen;
    whenListed(folder, "relevé.txt", seen, [typed](QFileDialog *dialog) {
        if (typed.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Waits for focus so that the typed keys land in the name field rather than in the folder
        // list.
        QTRY_VERIFY(name->hasFocus());
        typeText(dialog->windowHandle(), typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto result = kit_Browse::ChooseFiles(nullptr, "Choisir les fichiers à ranger", folder);
    QCOMPARE(seen.title, QStringLiteral("Choisir les fichiers à ranger"));
    QVERIFY2(seen.buttons.contains("Ouvrir") && seen.buttons.contains("Annuler"),
             qPrintable(seen.buttons.join(", ")));
    QCOMPARE(seen.folderType, QStringLiteral("Dossier"));
    QVERIFY2(seen.cutColumns.isEmpty(), qPrintable("cut: " + seen.cutColumns.join(", ")));
    // An empty expected list marks the Escape row: the result must then be empty or false, and
    // nothing else is checked.
    if (chosen.isEmpty()) {
        QVERIFY2(!result, "a cancelled chooser chooses nothing");
        return;
    }
    QVERIFY(result);
    QStringList expected;
    // Expected paths are the folder joined to each name, kept in the order in which they were
    // typed.
    for (const QString &name : chosen)
        expected << folder + '/' + name;
    QCOMPARE(*result, expected);
}

void TestChoosers::folderChooser()
{
    const QString folder = m_home->filePath("docs");
    Seen seen;
    whenListed(folder, "sous-dossier", seen, [](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QTRY_VERIFY(name->hasFocus());
        // Enter on a typed subfolder name is expected to return that subfolder itself, not to step
        // into it.
        typeText(dialog->windowHandle(), "sous-dossier");
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto result = kit_Browse::BrowseForFolder(nullptr, "Choisir le dossier racine", folder);
    QCOMPARE(seen.folderType, QStringLiteral("Dossier"));
    QVERIFY2(seen.cutColumns.isEmpty(), qPrintable("cut: " + seen.cutColumns.join(", ")));
    // Only the cancel label is checked here; the text of the accepting button is not asserted for
    // the folder chooser.
    QVERIFY2(seen.buttons.contains("Annuler"), qPrintable(seen.buttons.join(", ")));
    QVERIFY(result);
    QCOMPARE(*result, folder + QStringLiteral("/sous-dossier"));
}

// The choosers keep no state of their own on disk: the program writes only its three files.
void TestChoosers::cleanupTestCase()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Any file or folder left under the configuration home by the test run makes the listing
    // differ from the empty list.
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    m_home.reset();
}

RANGEUR_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
