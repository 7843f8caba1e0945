/*
 * Builds the main window from a fixed table of menus and a panel with the program's name, and
 * opens screens by name when a command is chosen. The menus and the panel come before fitToScreen,
 * which measures the finished bar and widens the central widget that buildPanel makes. Whether a
 * command is enabled is settled once, while the menus are built, from the screen's availability
 * and the rights of the person logged in. The day's notices wait for the event loop, and closing
 * the window or choosing Esci first asks Screen::closeAll.
 */
#include "shell/Inizio.h"

#include "core/Clock.h"
#include "core/Rights.h"
#include "core/db/Database.h"
#include "core/stores/DrugNotices.h"
#include "core/stores/RevLists.h"
#include "shell/Screens.h"
#include "ui/Messages.h"
#include "ui/Screen.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// The icon is compiled into the static library, whose resources must be registered by hand.
static void loadResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands
    // outside the unnamed one below.
    Q_INIT_RESOURCE(resources);
}

namespace {

// One entry of a menu. The name becomes the action's object name, which is also what
// Rights::ofCommand is asked about, so renaming a command can change the right it falls under. The
// caption is UTF-8, with & before its shortcut letter.
struct Command
{
    const char *name;
    const char *caption;
    const char *screen; // nullptr: no screen behind the command
};

struct Menu
{
    const char *name;
    const char *caption;
    QList<Command> commands;
};

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. Menus and commands appear in the order written here. An entry with a null screen is
// shown but disabled, as mnuElimina is; MnuEsci has none either, but buildMenus deals with it
// before that test.
const QList<Menu> &menus()
{
    static const QList<Menu> table = {
        {"mnuAnagrafe",
         "&Anagrafe",
         {{"mnuInserisciA", "&Inserimento Cliente", "InserimentoA"},
          {"mnuCercaA", "&Cerca  Cliente", "LeggiAnagrafe"},
          {"mnuEliminaA", "&Elimina Cliente", "CancellaA"},
          {"mnuModificaA", "&Modifica Cliente", "ModificaA"},
          {"mnuListaA", "&Lista Clienti", "ListaA"}}},
        {"mnuPazienti",
         "&Pazienti",
         {{"mnuInserimentoP", "&Inserimento Paziente", "InserimentoP"},
          {"mnuCercaP", "&Cerca Paziente", "RicercaP"},
          {"mnuEliminaP2", "&Elimina Paziente utilizzando Codice", "CancellaP2"},
          {"mnuEliminaP", "&Elimina Paziente utilizzando Nome", "CancellaP"},
          {"mnuModificaP", "&Modifica Paziente", "ModificaP"},
          {"mnuLista", "&Lista Pazienti", "ListaP"},
          {"mnuStoriaP", "&Storia Clinica Paziente", "StoriaP"}}},
        {"mnuSchedapaz",
         "&Schede Paziente",
         {{"MnuScheda", "&Nuova Scheda Paziente", "InserimetoSP"},
          {"mnuStorico", "&Storico Schede Paziente", "StoricoSP"},
          {"mnuRicetta", "&Ricetta Veterinaria", "Ricetta"}}},
        {"mnuFarmaci",
         "&Farmaci",
         {{"mnuinsfarmaci", "&Vendita Farmaci", "InserimentoF"},
          {"mnuElimina", "&Elimina", nullptr},
          {"mnufarma", "&Archivio Farmaci", nullptr},
          {"mnuMagazzinoFarmaci", "&Magazzino Farmaci", "MagazzinoFarmaci"},
          {"mnuCatalogoFarmaci", "&Catalogo Farmaci", "CatalogoFarmaci"},
          {"mnuElenchiREV", "Elenchi &REV", "ElenchiREV"}}},
        {"mnuClinica",
         "&Gestione Clinica",
         {{"mnuFattgiorn", "&Fatture Giornaliere", "GiornaliereS"},
          {"mnuListaS", "&Lista Fatture", "ListaS"},
          {"mnuScorriS", "&Scorri Fatture", "ScorriS"},
          {"mnuFatturedata", "&Fatture alla Data", "AlladataS"},
          {"mnuUtenti", "&Utenti", "Utenti"},
          {"mnuDiritti", "&Diritti dei ruoli", "Diritti"},
          {"mnuRegistroAttivita", "&Registro attività", "RegistroAttivita"},
          {"mnuCambiaPassword", "Cambia &password", "CambiaPassword"}}},
        {"nmuFatture",
         "&Fatture",
         {{"mnuInserfatt", "&Inserimento fattura Persona Fisica", "InserimentoS"},
          {"mnuInserfattg", "&Inserimento fattura Persona Giuridica", "InserimentoSG"},
          {"mnuStampaS2", "&Cerca e Stampa Fattura per Data Emissione", "Stampas2"},
          {"mnuStampaS", "&Cerca e Stampa Fattura per Cliente", "Stampas"},
          {"mnucancfatt", "&Annulla Fattura per Numero", "CancellaSperS"},
          {"mnuricfattcli", "&Ricerca Fattura per Cliente", "RicercaSperA"},
          {"mnuricfanum", "&Ricerca Fatura per Numero", "RicercaSperS"},
          {"mnuNotaDiCredito", "&Nota di credito", "NotaDiCredito"},
          {"mnuElencoNoteDiCredito", "Elenco note di &credito", "ElencoNoteDiCredito"},
          {"mnuDatiFiscali", "&Dati fiscali dello studio", "DatiFiscaliStudio"},
          {"mnuFatturaElettronica", "Fattura &Elettronica", "FatturaElettronica"},
          {"mnuSistemaTS", "Sistema &Tessera Sanitaria", "SistemaTesseraSanitaria"}}},
        {"mnucertificati",
         "&Certficati e Consensi",
         {{"mnumicrochip", "&Certificato Impiato MicroChip", "AttestatoMicrochip"},
          {"mnuProcedureDia", "&Consenso Procedure diagnostiche e Terapeutiche", "ProcedureDia"},
          {"mnuTrattpers", "&Consenso Trattamento dati Personali", "Trattpers"},
          {"mnudimissione", "&Dimissione Contro Parere Medico", "dimissione"},
          {"mnucertmor", "&Certificato Morte", "CertificatoMorte"},
          {"mnucertanti", "&Certificato Antirabbica", "CertRabbia"}}},
        {"mnureferti",
         "&Referti",
         {{"mnuinsrefertEC", "&Inserisce Referto Esame Citologico", "RefertoCitologico"},
          {"mnuinsrefertEU", "&Inserimeto Referto Esame Urine", "RefertoUrine"},
          {"mnuinsrefertCO", "&Inserimeto Referto Esame Coprologico", "RefertoCoprologico"},
          {"mnuinsrefertVO", "&Inserimeto Referto Visita Ortopedica", "RefertoVisitaOrtopedia"},
          {"mnuRefertogenerico", "&Inserimento Referto Visita", "RefertoVisita"}}},
        {"mnuPreventivo", "&Preventivi", {{"mnupreventiv", "&Preventivo", "Preventivo"}}},
        {"mnuagenda",
         "&Agenda",
         {{"mnuagrndagest", "&Inserisci Nota", "Agenda"},
          {"mnuvisnota", "&Visualizza Nota", "Legginota"},
          {"mnuAppuntamenti", "&Appuntamenti", "Appuntamenti"},
          {"mnuListaAppuntamenti", "&Lista Appuntamenti del Giorno", "ListaAppuntamenti"},
          {"mnuRichiami", "&Richiami", "Richiami"},
          {"mnuRichiamiScadenza", "Richiami in &Scadenza", "RichiamiScadenza"},
          {"mnuPostaRichiami", "&Posta per i Richiami", "PostaRichiami"}}},
        {"MnuQuit", "&Quit", {{"MnuEsci", "&Esci", nullptr}}},
    };
    return table;
}

// Returns a label already sized to its text in the given font. The frame has no layout to do this,
// so a caller only has to place the label; the frame owns it.
QLabel *panelLabel(QWidget *frame, const char *name, const QString &text, const QString &family,
                   qreal points, bool bold)
{
    auto *label = new QLabel(text, frame);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

} // namespace

Inizio::Inizio(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Inizio"));
    setWindowTitle(QStringLiteral("Gestione Clinica Veterinaria"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Must run before buildPanel, which loads ":/icon.png"; without the registration the picture
    // would be empty.
    loadResources();
    buildMenus();
    buildPanel();
    fitToScreen();
    // A zero timer fires once the event loop runs, after this constructor has returned, so no
    // notice appears while the window is still being built. If the window is destroyed first, the
    // call is dropped.
    QTimer::singleShot(0, this, &Inizio::showDailyNotices);
}

void Inizio::showDailyNotices()
{
    const QDate today = Clock::today();
    QString expiring;
    QString alignment;
    {
        // The texts are gathered inside this block so that db is gone before either message is
        // shown. When the database is not open the method ends quietly, and firstTimeToday is not
        // asked.
        const Connection db;
        if (!db.isOpen())
            return;
        expiring = DrugNotices::expiringLots(db, today);
        alignment = RevLists::alignmentReminder(db, today);
    }
    using DrugNotices::Notice;
    // The text is tested first: with nothing to tell, firstTimeToday is not called, so an empty
    // result cannot count as the day's notice. The two notices are independent, and both can
    // appear at one start.
    if (!expiring.isEmpty() && DrugNotices::firstTimeToday(Notice::ExpiringLots, today))
        Messages::notice(expiring);
    if (!alignment.isEmpty() && DrugNotices::firstTimeToday(Notice::StockAlignment, today))
        Messages::notice(alignment);
}

void Inizio::fitToScreen()
{
    const QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Room is left for the borders the window manager draws around the window.
    const int borders = 16;
    // Without a known screen the area is empty and the room has no practical limit, so the bar's
    // font is left alone. An available width of 1366 leaves 1350.
    const int room = area.isEmpty() ? QWIDGETSIZE_MAX : area.width() - borders;
    // Every menu shows in the bar and the window stays within the screen: on a screen narrower
    // than the bar wants for the font in use (a large font, or scaling, on a small screen), the
    // bar's letters get smaller until every menu fits; the menus themselves keep the usual font.
    QMenuBar *bar = menuBar();
    QFont font = bar->font();
    const qreal usual = font.pointSizeF();
    // The font shrinks by a quarter of a point at a time until the bar fits, and stops at a third
    // of its usual size even if it still does not. From 9 points that is 24 steps at most, down to
    // 3. A font set in pixels reports a point size of -1, and the first test then skips the loop.
    while (usual > 0 && bar->sizeHint().width() > room && font.pointSizeF() > usual / 3) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        bar->setFont(font);
    }
    // The window is as wide as its menu bar wants, at least its usual width, at most the
    // screen's; the panel keeps its place at the left.
    // A scaled window's size is rounded to whole pixels of the screen on its way through the
    // window system, which can take a pixel off: two more keep the last menu in the bar.
    const int menusWidth = std::min(bar->sizeHint().width() + 2, room);
    // The minimum is only ever raised, so the width buildPanel reserved for the frame is kept. It
    // also stops the user from narrowing the window until menus drop out of the bar.
    centralWidget()->setMinimumWidth(std::max(centralWidget()->minimumWidth(), menusWidth));
    // The usual width is cut to the room, then raised to what the menus need. A usual width of
    // 700, menus needing 902 and room for 1350 give 902; with room for only 640 both values are
    // cut to 640.
    resize(std::max(std::min(Twips::toPixels(10545, this), room), menusWidth),
           Twips::toPixels(6450, this));
    // Puts the window's centre on the centre of the available area. It has to follow resize,
    // because rect() must already have the final size.
    if (!area.isEmpty())
        move(area.center() - rect().center());
}

void Inizio::closeEvent(QCloseEvent *event)
{
    // No screen stays open without the menu that opened it.
    if (!Screen::closeAll(true)) {
        // Ignoring the event keeps the main window open when closeAll returned false; passing it
        // on would close the window and, with WA_DeleteOnClose, delete it.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void Inizio::buildMenus()
{
    for (const Menu &menu : menus()) {
        QMenu *bar = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        bar->setObjectName(QString::fromLatin1(menu.name));
        // The menu and the action that stands for it in the bar are two objects, so each needs the
        // name to be found by it.
        bar->menuAction()->setObjectName(QString::fromLatin1(menu.name));
        for (const Command &command : menu.commands) {
            QAction *action = bar->addAction(QString::fromUtf8(command.caption));
            action->setObjectName(QString::fromLatin1(command.name));
            // The names are compared by content, not by pointer. This command skips the screen and
            // rights checks below, so it stays enabled for every role.
            if (qstrcmp(command.name, "MnuEsci") == 0) {
                connect(action, &QAction::triggered, qApp, [] {
                    if (!Screen::closeAll(true))
                        return;
                    // Reached only when closeAll succeeded, so a refusal leaves the program
                    // running. Closing the main window here passes through closeEvent, which calls
                    // closeAll once more.
                    QApplication::closeAllWindows();
                    QApplication::quit();
                });
                continue;
            }
            const QString screen = command.screen ? QString::fromLatin1(command.screen) : QString();
            // A command starts enabled only if it names a screen and that screen is available. The
            // rights test below can take this away but never give it back, so the order of the two
            // matters.
            action->setEnabled(!screen.isEmpty() && Screens::isAvailable(screen));
            // A command of another role stays in view, disabled, saying whose it is.
            const Rights::Action right = Rights::ofCommand(action->objectName());
            if (!Rights::currentMay(right)) {
                action->setEnabled(false);
                // QMenu does not show its actions' tooltips by default, so the whole menu is
                // switched over as soon as one of its commands is reserved.
                action->setToolTip(Rights::reservedText(right));
                bar->setToolTipsVisible(true);
            }
            // The screen's name is captured by copy, because the local string ends with each turn
            // of the loop. Disabled commands are connected too, which does no harm: a disabled
            // action does not emit triggered.
            if (!screen.isEmpty())
                connect(action, &QAction::triggered, this, [screen] { Screens::open(screen); });
        }
    }
}

void Inizio::buildPanel()
{
    auto *central = new QWidget;
    setCentralWidget(central);

    auto *frame = new QFrame(central);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    // Positions and sizes are in twips, 1440 to the inch: at 96 dots per inch, 1680 twips come to
    // 112 pixels. Those of the labels and the picture count from the frame's corner, not the
    // window's.
    frame->setGeometry(Twips::toPixels(1680, this), Twips::toPixels(960, this),
                       Twips::toPixels(7440, this), Twips::toPixels(4050, this));
    // No layout guards the frame, so this minimum keeps it from being cut off, with a margin of
    // 240 twips at the right and bottom. fitToScreen later raises the width alone.
    central->setMinimumSize(frame->geometry().right() + Twips::toPixels(240, this),
                            frame->geometry().bottom() + Twips::toPixels(240, this));

    auto *image = new QLabel(frame);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QPixmap(QStringLiteral(":/icon.png")));
    // The picture is stretched to fill the label whatever its own size, so the proportions seen
    // are those of the geometry below.
    image->setScaledContents(true);
    image->setGeometry(Twips::toPixels(360, this), Twips::toPixels(840, this),
                       Twips::toPixels(1815, this), Twips::toPixels(2385, this));

    const QString arial = QStringLiteral("Arial");
    QLabel *product =
        panelLabel(frame, "lblProductName", QStringLiteral("Zampalog"), arial, 32.25, true);
    // The palette is copied, changed and set back, so only the text colour of this one label
    // differs.
    QPalette desktop = product->palette();
    desktop.setColor(QPalette::WindowText, QColor(0, 128, 128));
    product->setPalette(desktop);
    product->move(Twips::toPixels(3360, this), Twips::toPixels(1080, this));

    // Right-aligned labels: the given position is where the text ends.
    QLabel *platform =
        panelLabel(frame, "lblPlatform", QStringLiteral("Piattaforma Windows"), arial, 15.75, true);
    platform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform->move(Twips::toPixels(3645, this), Twips::toPixels(2340, this));
    QLabel *version =
        panelLabel(frame, "lblVersion", QStringLiteral("Versione 1.0"), arial, 12, true);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->move(Twips::toPixels(5445, this), Twips::toPixels(2700, this));

    QLabel *warning =
        panelLabel(frame, "lblWarning", QStringLiteral("SW in Beta Version"), arial, 8.25, false);
    // The width is fixed, replacing the one fitted to the text, while the height stays as
    // panelLabel measured it and so follows the font.
    warning->setGeometry(Twips::toPixels(150, this), Twips::toPixels(3660, this),
                         Twips::toPixels(6855, this), warning->height());
}
