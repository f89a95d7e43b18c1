// Builds the main window's components with their designed properties, in the order the
// window owns them.
#include "Pictures.h"
#include "TForm1.h"
#include "kit_Fonts.h"
#include "kit_Title.h"
#include "widgets/TAction.h"
#include "widgets/TCheckListBox.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TDockLayout.h"
#include "widgets/TFolderNameBox.h"
#include "widgets/TGauge.h"
#include "widgets/TImageList.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int kMargins = 3; // "margins": free space on each side inside the docking place
// The inset every group box's TDockLayout keeps before docking anything: 2 on the left, right and
// bottom, and 15 on top.
const QMargins kGroupBoxClient(2, 15, 2, 2);
const QMargins kPanelClient(1, 1, 1, 1);
// setHint gives every hinted control this lifetime, so each tool tip goes away after 2.5 seconds.
constexpr int kHintDurationMs = 2500;

// Every control built here takes its font through this function or boldFont, so a change in
// kit_Fonts reaches all of them at once.
QFont regularFont()
{
    return kit_Fonts::windowFont();
}

QFont boldFont()
{
    return kit_Fonts::boldWindowFont();
}

// A picture with a greyed twin shown when its button is disabled.
QIcon iconWithGreyedTwin(const char *name, const char *greyed)
{
    // addFile with an empty QSize registers the greyed file for the Disabled mode at any size, so
    // Qt draws it by itself whenever the button is disabled.
    QIcon result = rangeurIcon(name);
    result.addFile(rangeurIconPath(greyed), QSize(), QIcon::Disabled);
    return result;
}

void setHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setToolTipDuration(kHintDurationMs);
}

QFrame *makePanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

// The regular font is set on the box itself because its parent may be a group box with the bold
// font. A child with no font of its own would inherit that bold.
QCheckBox *makeCheckBox(QWidget *parent, const QString &caption, bool checked)
{
    auto *box = new QCheckBox(caption, parent);
    box->setChecked(checked);
    box->setFont(regularFont());
    return box;
}

QLabel *makeYellowLabel(QWidget *parent, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setFont(regularFont());
    // The label's own colour, which the theme leaves alone.
    label->setStyleSheet(QStringLiteral("color: rgb(255, 255, 128);"));
    return label;
}

} // namespace

// Sets the object name, which the settings code uses as a key, and appends the component. The
// order of the own calls is therefore the order Components() hands to the settings code. It
// returns the same pointer, so building and registering fit in one expression.
template <typename T> T *TForm1::own(T *component, const char *name)
{
    component->setObjectName(QLatin1String(name));
    m_components.append(component);
    return component;
}

void TForm1::buildComponents()
{
    setWindowTitle(QStringLiteral("Création de dossier ***{:- 22.6.5"));
    // A tool window's look (a thin caption with a close box only), but a normal window type:
    // Linux window managers give tool windows no taskbar button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(regularFont());
    // Tool tips show even while the window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The tab sheets are built without a parent; addTab reparents each into the tab widget.
    PageControl1 = own(new QTabWidget(this), "PageControl1");
    TabSheet1 = own(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Saisie"));

    GroupBox1 =
        own(new QGroupBox(
                QStringLiteral("DOSSIER: Entrez un nom de dossier où ranger ce(s) fichier(s)"),
                TabSheet1),
            "GroupBox1");
    GroupBox1->setFont(boldFont());
    // The picture, the two labels and the name box inside GroupBox1 are placed by fixed geometry,
    // not by a layout.
    Image1 = own(new QLabel(GroupBox1), "Image1");
    Image1->setPixmap(rangeurIcon("image1").pixmap(32, 32));
    Image1->setGeometry(11, 26, 32, 32);
    Label3 =
        own(makeYellowLabel(GroupBox1, QStringLiteral("Si ce dossier n'existe pas, il sera créé")),
            "Label3");
    Label3->setGeometry(55, 59, 178, 13);
    Label2 = own(makeYellowLabel(
                     GroupBox1,
                     QStringLiteral("L'ensemble des fichiers déposés, sera rangé dans ce dossier")),
                 "Label2");
    // The loop after this only ever widens the two labels. With a 178 designed width and a 181
    // size hint, Label3 becomes 181 wide; with a 170 hint it stays at 178.
    Label2->setGeometry(55, 78, 288, 13);
    // Tahoma's Linux twin runs a pixel or two wider than the designed widths.
    for (QLabel *label : {Label3, Label2})
        label->resize(qMax(label->width(), label->sizeHint().width()), label->height());
    EDIT_DOSSIER = own(new TFolderNameBox(GroupBox1), "EDIT_DOSSIER");
    EDIT_DOSSIER->setGeometry(49, 32, 219, 21);
    EDIT_DOSSIER->setFont(boldFont());
    // Under a style sheet the box's own line edit no longer follows the box's font.
    EDIT_DOSSIER->lineEdit()->setFont(boldFont());

    GroupBox2 = own(
        new QGroupBox(QStringLiteral("RACINE: Le dossier sera créé à cet endroit ..."), TabSheet1),
        "GroupBox2");
    GroupBox2->setFont(boldFont());
    JvDirectoryEdit1 = own(new TDirectoryEdit(GroupBox2), "JvDirectoryEdit1");
    JvDirectoryEdit1->setFont(regularFont());
    JvDirectoryEdit1->DialogText = QStringLiteral("Choisissez un dosier cible");
    setHint(JvDirectoryEdit1,
            QStringLiteral("Choisissez l'endroit ou sera créé ce nouveau dossier"));
    // Checked at start, so the root follows the dropped files until the user unchecks it.
    chk_SAME = own(makeCheckBox(GroupBox2, QStringLiteral("Même dossier"), true), "chk_SAME");
    setHint(chk_SAME,
            QStringLiteral("Le dossier est créé dans lel même dossier que le(s) fichier(s)"));
    // The layouts are not components: they are neither named nor listed for the settings code.
    auto *group2 = new TDockLayout(GroupBox2, kGroupBoxClient);
    group2->addDocked(chk_SAME, TDockLayout::alRight, 85, kMargins);
    group2->addDocked(JvDirectoryEdit1, TDockLayout::alClient, 0, kMargins);

    GroupBox3 = own(new QGroupBox(QStringLiteral("Options"), TabSheet1), "GroupBox3");
    GroupBox3->setFont(boldFont());
    Panel3 = own(makePanel(GroupBox3), "Panel3");
    chk_OPEN =
        own(makeCheckBox(Panel3, QStringLiteral("Ouvrir le dossier à la fin"), true), "chk_OPEN");
    setHint(chk_OPEN,
            QStringLiteral("Ouvre le dossier ou sont rangés les fichiers à la fin du traitement"));
    chk_PREFIX = own(makeCheckBox(Panel3, QStringLiteral("Préfixer"), true), "chk_PREFIX");
    setHint(chk_PREFIX, QStringLiteral("Rajoute le nom du dossier à chaque nom de fichier"));
    auto *panel3 = new TDockLayout(Panel3, kPanelClient);
    panel3->addDocked(chk_PREFIX, TDockLayout::alTop, 14, kMargins);
    panel3->addDocked(chk_OPEN, TDockLayout::alTop, 17, kMargins);

    Panel4 = own(makePanel(GroupBox3), "Panel4");
    Gauge1 = own(new TGauge(Panel4), "Gauge1");
    // Hidden at start. btnOKClick shows it only for a run that needs it, and its GaugeShown guard
    // hides it again however the loop ends.
    Gauge1->setVisible(false);
    chk_Confirm =
        own(makeCheckBox(Panel4, QStringLiteral("Confirmer chaque fichier"), false), "chk_Confirm");
    auto *panel4 = new TDockLayout(Panel4, kPanelClient);
    panel4->addDocked(chk_Confirm, TDockLayout::alTop, 14, kMargins);
    // The gauge is docked without margins, unlike the check box above it.
    panel4->addDocked(Gauge1, TDockLayout::alBottom, 14);

    auto *group3 = new TDockLayout(GroupBox3, kGroupBoxClient);
    group3->addDocked(Panel3, TDockLayout::alLeft, 183, kMargins);
    group3->addDocked(Panel4, TDockLayout::alClient, 0, kMargins);

    // The tab sheets' own layouts use empty insets, since a tab page draws no caption.
    auto *sheet1 = new TDockLayout(TabSheet1, {});
    sheet1->addDocked(GroupBox1, TDockLayout::alTop, 113, kMargins);
    sheet1->addDocked(GroupBox2, TDockLayout::alTop, 42);
    sheet1->addDocked(GroupBox3, TDockLayout::alBottom, 75);

    TabSheet2 = own(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("Derniers ..."));
    JvCheckListBox1 = own(new TCheckListBox(TabSheet2), "JvCheckListBox1");
    JvCheckListBox1->setFont(regularFont());
    Panel2 = own(makePanel(TabSheet2), "Panel2");
    Label1 = own(makeYellowLabel(Panel2, QStringLiteral("Double-Clic : Lance la copie")), "Label1");
    Label4 =
        own(makeYellowLabel(Panel2,
                            QStringLiteral("Clic dans la marge : extrait simplement les valeurs ")),
            "Label4");
    auto *panel2 = new TDockLayout(Panel2, kPanelClient);
    panel2->addDocked(Label1, TDockLayout::alTop, 13, kMargins);
    panel2->addDocked(Label4, TDockLayout::alTop, 13, kMargins);
    auto *sheet2 = new TDockLayout(TabSheet2, {});
    sheet2->addDocked(Panel2, TDockLayout::alBottom, 44, kMargins);
    sheet2->addDocked(JvCheckListBox1, TDockLayout::alClient, 0);

    // Panel1 holds the two buttons and is docked at the bottom of the window below.
    Panel1 = own(makePanel(this), "Panel1");
    btnCancel = own(new QPushButton(iconWithGreyedTwin("cancel", "cancel-disabled"),
                                    QStringLiteral("Abandonner"), Panel1),
                    "btnCancel");
    setHint(btnCancel, QStringLiteral("Tout annuler et fermer"));
    btnOK =
        own(new QPushButton(iconWithGreyedTwin("ok", "ok-disabled"), QStringLiteral("OK"), Panel1),
            "btnOK");
    setHint(btnOK, QStringLiteral("Créer et déplacer les fichiers"));
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setIconSize(QSize(18, 18));
        // Enter presses the focused button; elsewhere the window's key handler presses OK.
        button->setAutoDefault(true);
    }
    // btnOK is the default button. Both buttons are auto-default, so Enter presses whichever one
    // has the focus.
    btnOK->setDefault(true);
    auto *panel1 = new TDockLayout(Panel1, kPanelClient);
    panel1->addDocked(btnOK, TDockLayout::alLeft, 149, kMargins);
    panel1->addDocked(btnCancel, TDockLayout::alRight, 151, kMargins);

    auto *form = new TDockLayout(this, {});
    // The panel is docked first, then the page control is docked as the client.
    form->addDocked(Panel1, TDockLayout::alBottom, 58);
    form->addDocked(PageControl1, TDockLayout::alClient, 0);

    // A bare QObject that groups the three actions as their parent. It is owned like the other
    // components, so the settings walk meets it too.
    ActionList1 = own(new QObject(this), "ActionList1");
    INI_GET = own(new TAction(QStringLiteral("INI_GET"), ActionList1), "INI_GET");
    INI_SAVE =
        own(new TAction(QStringLiteral("Enregistrer la configuration"), ActionList1), "INI_SAVE");
    AddItem = own(new TAction(QStringLiteral("AddItem"), ActionList1), "AddItem");

    // Index 0 is the delete picture and index 1 the save picture. INI_SAVE uses icon(1) and both
    // "Supprimer" items use icon(0), so adding a picture before these would change what each index
    // shows.
    ImageList1 = own(new TImageList(this), "ImageList1");
    ImageList1->add(rangeurIcon("delete"));
    ImageList1->add(rangeurIcon("save"));
    INI_SAVE->setIcon(ImageList1->icon(1));

    PopupEditDossier = own(new QMenu(this), "PopupEditDossier");
    chk_TRierDossier =
        own(PopupEditDossier->addAction(QStringLiteral("Trier")), "chk_TRierDossier");
    chk_TRierDossier->setCheckable(true);
    // Separators are QActions too, so N1 and MenuItem2 are named and owned like the items.
    N1 = own(PopupEditDossier->addSeparator(), "N1");
    Supprimer1 = own(PopupEditDossier->addAction(ImageList1->icon(0), QStringLiteral("Supprimer")),
                     "Supprimer1");

    PopupDerniers = own(new QMenu(this), "PopupDerniers");
    MenuItem1 = own(PopupDerniers->addAction(ImageList1->icon(0), QStringLiteral("Supprimer")),
                    "MenuItem1");
    MenuItem2 = own(PopupDerniers->addSeparator(), "MenuItem2");
    chk_SORT = own(PopupDerniers->addAction(QStringLiteral("Trier")), "chk_SORT");
    chk_SORT->setCheckable(true);

    PopupMenu = own(new QMenu(this), "PopupMenu");
    // The icon and text are copied from INI_SAVE once, here; a later change to INI_SAVE does not
    // reach this item.
    MenuItem4 = own(PopupMenu->addAction(INI_SAVE->icon(), INI_SAVE->text()), "MenuItem4");
    MenuItem4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    MenuItem4->setShortcutContext(Qt::WindowShortcut);
    addAction(MenuItem4); // the shortcut works from any focused control, menu closed

    // Records where TrayIcon1 belongs, between MenuItem4 and PopupRACINE. If 40 components are
    // owned at this point, trayIcon() later inserts at 40 and PopupRACINE moves from 40 to 41. The
    // settings code then sees the same order as if the icon had been built here.
    m_trayIconPlace = m_components.size(); // TrayIcon1, built by trayIcon()

    PopupRACINE = own(new QMenu(this), "PopupRACINE");
    MenuItem3 = own(PopupRACINE->addAction(QStringLiteral("Bureau")), "MenuItem3");
    MenuItem5 = own(PopupRACINE->addAction(QStringLiteral("Explorer")), "MenuItem5");

    // With the custom policy a right click emits customContextMenuRequested instead of showing
    // Qt's default menu.
    for (QWidget *control :
         {static_cast<QWidget *>(EDIT_DOSSIER), static_cast<QWidget *>(JvDirectoryEdit1),
          static_cast<QWidget *>(JvCheckListBox1)})
        control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The combo box's line edit receives the right click itself, so it needs the same policy, or
    // its own edit menu would appear.
    EDIT_DOSSIER->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Keyboard order; controls on the hidden tab are skipped by Qt.
    QWidget *order[] = {PageControl1->tabBar(),
                        EDIT_DOSSIER,
                        JvDirectoryEdit1,
                        chk_SAME,
                        chk_OPEN,
                        chk_PREFIX,
                        chk_Confirm,
                        JvCheckListBox1,
                        btnCancel,
                        btnOK};
    // Starting at 1 chains each pair in turn: tab bar to EDIT_DOSSIER, and so on up to btnCancel
    // to btnOK. Ten widgets give nine calls.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The designed size and the top-left corner; a restored outer size and position are applied
    // later, once the frame is known.
    resize(371, 394);
    move(0, 0);
}

QSystemTrayIcon *TForm1::trayIcon()
{
    // Built once: every later call returns the same icon, and the components list gains it only on
    // this first call.
    if (TrayIcon1)
        return TrayIcon1;
    TrayIcon1 = new QSystemTrayIcon(rangeurTrayIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    // Inserted at the place recorded in buildComponents, not appended, so the components before
    // and after it keep their designed order.
    m_components.insert(m_trayIconPlace, TrayIcon1);
    TrayIcon1->setToolTip(kit::programTitle());
    TrayIcon1->show();
    return TrayIcon1;
}
