/*
 * Runs the clinical history screen of one patient: weighings with their chart, national registry
 * data, vaccinations, attachments and the two printed documents. A search by code puts the patient
 * in m_patient, and the actions that need one get it through shownPatient(), which refuses when no
 * search has succeeded. The actions that save check the boxes first, then write on a new
 * connection and confirm; adding a weight, a dose or a file also calls refresh(), which reads the
 * lists again. The visit box and the attachment list are tied by position to m_visitCards and
 * m_attachments, so each pair must change together.
 */
#include "patients/StoriaP.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/ShortDate.h"
#include "core/stores/Login.h"
#include "core/stores/PatientHistory.h"
#include "core/stores/PetRegistry.h"
#include "core/stores/Recalls.h"
#include "patients/PatientStory.h"
#include "patients/WeightChart.h"
#include "ui/Form.h"
#include "ui/MessageOffer.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"
#include "ui/Validation.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

using Form::Kind;
using Validation::Beep;

namespace {

const QString DayFormat = QStringLiteral("dd/MM/yyyy");

QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(DayFormat) : QString();
}

// The first entry of the visit box. It shifts the box by one against m_visitCards, which
// attachFile() allows for.
const QString NoVisit = QStringLiteral("(nessuna)");
// Used both to scale the stored thumbnail and to size the label that shows it, so the picture fits
// without further scaling.
constexpr int ThumbnailSide = 160;

// True when the row was written. A patient removed meanwhile is said so; a failure the store
// has reported already.
bool written(Outcome outcome)
{
    if (outcome == Outcome::Missing)
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
    return outcome == Outcome::Done;
}

// A size as the clinic reads it: "820 KB", "12,4 MB".
QString sizeText(qint64 bytes)
{
    // Kilobytes are rounded up and never shown as 0: an empty file and one of 1 byte both read "1
    // KB", one of 1025 bytes "2 KB".
    if (bytes < qint64(1024) * 1024)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 1023) / 1024));
    // One decimal, with the Italian comma: 1572864 bytes are 1.5 times 1048576 and read "1,5 MB".
    return QStringLiteral("%1 MB").arg(
        QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace('.', ','));
}

// A picture's thumbnail as PNG bytes; empty for a file that is no picture Qt reads.
QByteArray thumbnailOf(const QByteArray &content)
{
    QImage image;
    // Qt recognises the format from the bytes themselves, so the file's name plays no part.
    if (!image.loadFromData(content))
        return {};
    QByteArray png;
    // The buffer writes straight into `png`, which holds the finished image once save() returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The longer side becomes 160 and the other follows: 800 x 400 gives 160 x 80. Smaller
    // pictures are enlarged in the same way.
    image.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
    return png;
}

// A picture shown large in a window of its own, as big as the screen allows.
class PictureWindow : public QScrollArea
{
public:
    PictureWindow(const QImage &image, const QString &title)
    {
        setObjectName(QStringLiteral("AllegatoImmagine"));
        // The window has no parent to delete it, so it deletes itself when closed. A pointer to it
        // is good only until then.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("Picture3"));
        label->setPixmap(QPixmap::fromImage(image));
        // The pixmap is set before this call, because the scroll area sizes the label from its
        // size hint. The scroll area then owns the label.
        setWidget(label);
        setAlignment(Qt::AlignCenter);
        // The limit is fixed at 1200 x 900: a picture of 3000 x 600 opens in a window of 1204 x
        // 604 and scrolls sideways.
        resize(image.size().boundedTo(QSize(1200, 900)) + QSize(4, 4));
    }
};

} // namespace

// Builds the sections from top to bottom, and only then looks up the boxes that the other methods
// use. The names in the tables ("Text6", "Combo1") are the keys for that lookup, so a renamed
// control must be changed in both places.
StoriaP::StoriaP() : Screen(QStringLiteral("StoriaP"), QStringLiteral("Storia Clinica Paziente"))
{
    askBeforeDroppingInput();
    Form::Builder form(this);
    QGroupBox *patient = form.section(QStringLiteral("Dati Paziente"),
                                      {
                                          {"Codice Paziente", "Text1", Kind::Line, {}, {}, true},
                                          {"Nome", "Text2", Kind::ReadOnly},
                                          {"Specie", "Text3", Kind::ReadOnly},
                                          {"Peso", "Text4", Kind::ReadOnly},
                                          {"Numero Microchip", "Text5", Kind::ReadOnly},
                                      },
                                      2);
    connect(Sections::addButton(patient, QStringLiteral("Command1"),
                                QStringLiteral("Ricerca Paziente")),
            &QPushButton::clicked, this, &StoriaP::search);

    QGroupBox *weights = form.section(QStringLiteral("Pesi"),
                                      {
                                          {"Data pesata", "Text6", Kind::Line, Form::Today},
                                          {"Peso (kg)", "Text7"},
                                      },
                                      2);
    connect(
        Sections::addButton(weights, QStringLiteral("Command2"), QStringLiteral("Aggiungi Peso")),
        &QPushButton::clicked, this, &StoriaP::addWeight);
    m_weights = new ResultList(QStringLiteral("ListView1"));
    // The order of the columns must match the order in which showWeights() fills each row. The
    // other two lists depend on their own show methods in the same way.
    m_weights->setColumns({
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Peso (kg)"), 1200},
        {QStringLiteral("Registrato da"), 1900},
    });
    form.add(Sections::listSection(QStringLiteral("Andamento del Peso"), m_weights));
    m_chart = new WeightChart(QStringLiteral("Picture1"));
    form.add(m_chart);

    QGroupBox *registry =
        form.section(QStringLiteral("Anagrafe Nazionale Animali d'Affezione (SINAC)"),
                     {
                         {"Data impianto microchip", "Text8"},
                         {"Data registrazione SINAC", "Text9"},
                         {"Stato SINAC", "Combo1", Kind::Combo, {}, PetRegistry::states()},
                         {"Numero passaporto", "Text10"},
                     },
                     2);
    connect(Sections::addButton(registry, QStringLiteral("Command3"),
                                QStringLiteral("Salva Dati Anagrafe")),
            &QPushButton::clicked, this, &StoriaP::saveRegistry);

    QGroupBox *doses = form.section(QStringLiteral("Vaccinazioni"),
                                    {
                                        {"Data vaccinazione", "Text11", Kind::Line, Form::Today},
                                        {"Prodotto", "Text12"},
                                        {"Lotto", "Text13"},
                                        {"Scadenza lotto", "Text14"},
                                        {"Medico", "Text15"},
                                        {"Prossima dose", "Text16"},
                                    },
                                    2);
    connect(Sections::addButton(doses, QStringLiteral("Command4"),
                                QStringLiteral("Aggiungi Vaccinazione")),
            &QPushButton::clicked, this, &StoriaP::addVaccination);
    m_doses = new ResultList(QStringLiteral("ListView2"));
    m_doses->setColumns({
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Prodotto"), 2400},
        {QStringLiteral("Lotto"), 1400},
        {QStringLiteral("Scadenza lotto"), 1400},
        {QStringLiteral("Medico"), 1900},
        {QStringLiteral("Prossima dose"), 1400},
    });
    form.add(Sections::listSection(QStringLiteral("Libretto Vaccinale"), m_doses));

    // Until a patient is found the box offers only the entry for no visit; search() adds the
    // patient's cards.
    QGroupBox *files = form.section(QStringLiteral("Allegati"),
                                    {{"Visita", "Combo2", Kind::Combo, {}, {NoVisit}}});
    connect(
        Sections::addButton(files, QStringLiteral("Command8"), QStringLiteral("Allega File...")),
        &QPushButton::clicked, this, &StoriaP::chooseFiles);
    m_files = new ResultList(QStringLiteral("ListView3"));
    m_files->setColumns({
        {QStringLiteral("Nome file"), 2900},
        {QStringLiteral("Tipo"), 1900},
        {QStringLiteral("Dimensione"), 1200},
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Registrato da"), 1900},
    });
    QGroupBox *fileList = Sections::listSection(QStringLiteral("File Allegati"), m_files);
    // The lambda drops the window that openAttachment() returns, which a click has no use for.
    connect(
        Sections::addButton(fileList, QStringLiteral("Command9"), QStringLiteral("Apri Allegato")),
        &QPushButton::clicked, this, [this] { openAttachment(); });
    m_thumbnail = new QLabel;
    m_thumbnail->setObjectName(QStringLiteral("Picture2"));
    m_thumbnail->setFixedSize(ThumbnailSide, ThumbnailSide);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    fileList->layout()->addWidget(m_thumbnail);
    form.add(fileList);
    // Follows the current row, so the thumbnail also changes when the user moves through the list
    // with the keyboard.
    connect(m_files->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &StoriaP::showThumbnail);
    // Without this Qt sends no drag or drop events to the screen.
    setAcceptDrops(true);

    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Stampa Libretto vaccinale")),
            &QPushButton::clicked, this, &StoriaP::printBooklet);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("Stampa Storia Clinica")),
            &QPushButton::clicked, this, &StoriaP::printHistory);
    connect(form.button(QStringLiteral("Command7"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // These lookups must come after all the sections, since the boxes exist only once the form has
    // made them.
    m_code = control<QLineEdit>(QStringLiteral("Text1"));
    m_weightDay = control<QLineEdit>(QStringLiteral("Text6"));
    m_weight = control<QLineEdit>(QStringLiteral("Text7"));
    m_chipDay = control<QLineEdit>(QStringLiteral("Text8"));
    m_registeredDay = control<QLineEdit>(QStringLiteral("Text9"));
    m_registryState = control<QComboBox>(QStringLiteral("Combo1"));
    m_passport = control<QLineEdit>(QStringLiteral("Text10"));
    m_doseDay = control<QLineEdit>(QStringLiteral("Text11"));
    m_product = control<QLineEdit>(QStringLiteral("Text12"));
    m_lot = control<QLineEdit>(QStringLiteral("Text13"));
    m_lotExpiry = control<QLineEdit>(QStringLiteral("Text14"));
    m_vet = control<QLineEdit>(QStringLiteral("Text15"));
    m_nextDue = control<QLineEdit>(QStringLiteral("Text16"));
    m_visit = control<QComboBox>(QStringLiteral("Combo2"));
}

// Lets other code open the screen on a known patient. It takes the same path as a typed code,
// messages included.
void StoriaP::showPatient(qint64 code)
{
    m_code->setText(QString::number(code));
    search();
}

void StoriaP::search()
{
    if (!Validation::require(m_code, QStringLiteral("Inserire Codice Paziente"), Beep::No))
        return;
    bool isNumber = false;
    const qint64 code = m_code->text().trimmed().toLongLong(&isNumber);
    bool failed = false;
    // Text that isn't a number is never looked up. It counts as a patient not found, not as a
    // failed read, so the user gets the notice below.
    const std::optional<Patient> found =
        isNumber ? Patients::byCode(m_db, code, &failed) : std::nullopt;
    // A failed read leaves the patient already on screen as it was.
    if (failed)
        return;
    if (!found) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        return;
    }
    // From here on the actions of the screen apply to this patient.
    m_patient = found;
    const QList<RecordCard> cards = PatientHistory::cards(m_db, code, &failed);
    if (failed)
        return;
    // The box and m_visitCards are rebuilt side by side: entry 0 is no visit, entry 1 is the first
    // card in m_visitCards, and so on.
    m_visit->clear();
    m_visit->addItem(NoVisit);
    m_visitCards.clear();
    for (const RecordCard &card : cards) {
        m_visit->addItem(QStringLiteral("Scheda n. %1 del %2").arg(card.number).arg(card.date));
        m_visitCards << card.number;
    }
    control<QLineEdit>(QStringLiteral("Text2"))->setText(found->name);
    control<QLineEdit>(QStringLiteral("Text3"))->setText(found->species);
    control<QLineEdit>(QStringLiteral("Text5"))->setText(found->microchip);
    const std::optional<RegistryEntry> entry = PetRegistry::ofPatient(m_db, code, &failed);
    if (failed)
        return;
    if (entry) {
        m_chipDay->setText(dayText(entry->chipImplantedOn));
        m_registeredDay->setText(dayText(entry->registeredOn));
        const int state = m_registryState->findText(entry->state);
        // findText() gives -1 for a state that isn't among the choices; the first choice is then
        // selected.
        m_registryState->setCurrentIndex(std::max(state, 0));
        m_passport->setText(entry->passport);
    }
    refresh();
}

// Reads the three lists and the current weight again for the patient on screen, and stops at the
// first read that fails. It runs after a search and after each addition.
void StoriaP::refresh()
{
    if (!m_patient)
        return;
    bool failed = false;
    const QList<Weight> weights = Weights::ofPatient(m_db, m_patient->code, &failed);
    if (failed)
        return;
    showWeights(weights);
    const QList<Vaccination> doses = Vaccinations::ofPatient(m_db, m_patient->code, &failed);
    if (failed)
        return;
    showVaccinations(doses);
    const QList<Attachment> attachments = Attachments::ofPatient(m_db, m_patient->code, &failed);
    if (failed)
        return;
    showAttachments(attachments);
    // The weight box is filled here and not in search(), so it is read again after a weighing has
    // been added.
    if (const std::optional<Patient> now = Patients::byCode(m_db, m_patient->code, &failed))
        control<QLineEdit>(QStringLiteral("Text4"))->setText(now->weight);
}

void StoriaP::showWeights(const QList<Weight> &weights)
{
    std::vector<QStringList> lines;
    lines.reserve(size_t(weights.size()));
    for (const Weight &weight : weights)
        lines.push_back({dayText(weight.day), Weights::kgText(weight.kg), weight.by});
    m_weights->showRows(std::move(lines));
    // The chart gets the same weighings as the list, so the two always agree.
    m_chart->setWeights(weights);
}

void StoriaP::showVaccinations(const QList<Vaccination> &doses)
{
    std::vector<QStringList> lines;
    lines.reserve(size_t(doses.size()));
    for (const Vaccination &dose : doses)
        lines.push_back({dayText(dose.day), dose.product, dose.lot, dayText(dose.lotExpiry),
                         dose.vet, dayText(dose.nextDue)});
    m_doses->showRows(std::move(lines));
}

void StoriaP::showAttachments(const QList<Attachment> &attachments)
{
    // Stored before the rows are shown: new rows can change the current one and so call
    // showThumbnail(), which reads this list.
    m_attachments = attachments;
    std::vector<QStringList> lines;
    lines.reserve(size_t(attachments.size()));
    for (const Attachment &file : attachments)
        lines.push_back({file.fileName, file.kind, sizeText(file.size),
                         dayText(file.day) + QLatin1Char(' ') + file.time, file.by});
    m_files->showRows(std::move(lines));
    // The picture belonged to a row of the previous list.
    m_thumbnail->clear();
}

void StoriaP::showThumbnail()
{
    // The index is used as a position in m_attachments, so it must count the rows in the order in
    // which showAttachments() passed them.
    const int index = m_files->selectedArrivalIndex();
    m_thumbnail->clear();
    if (index < 0 || index >= m_attachments.size())
        return;
    QImage image;
    // Attachments without a readable thumbnail, such as a PDF, show their type as text instead.
    if (image.loadFromData(m_attachments[index].thumbnail))
        m_thumbnail->setPixmap(QPixmap::fromImage(image));
    else
        m_thumbnail->setText(m_attachments[index].kind);
}

void StoriaP::chooseFiles()
{
    // Asked before the dialog opens, so the user doesn't choose files in vain. attachFiles() asks
    // again, because dropped files reach it without passing here.
    if (!shownPatient())
        return;
    // Opened without waiting: the choice arrives as a signal.
    auto *dialog = new QFileDialog(this, QStringLiteral("Allega File"));
    // open() returns at once, so the dialog can't be a local object; it deletes itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters({QStringLiteral("Tutti i file (*)"),
                            QStringLiteral("Documenti e immagini (*.pdf *.jpg *.jpeg *.png)")});
    connect(dialog, &QFileDialog::filesSelected, this, &StoriaP::attachFiles);
    dialog->open();
}

// Attaches the files in order and returns how many were stored. It stops at the first one that
// fails: if the second of three is refused, the first stays attached, the third isn't tried and
// the result is 1.
int StoriaP::attachFiles(const QStringList &paths)
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return 0;
    int attached = 0;
    for (const QString &path : paths) {
        if (!attachFile(*patient, path))
            break;
        ++attached;
    }
    // With nothing stored the lists haven't changed, and there is nothing to confirm.
    if (attached == 0)
        return 0;
    refresh();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
    return attached;
}

bool StoriaP::attachFile(const Patient &patient, const QString &path)
{
    const QFileInfo info(path);
    // Also turns away folders, which can be dropped on the screen like files.
    if (!info.isFile()) {
        Messages::error(QStringLiteral("Il file \"%1\" non si trova: non è stato allegato.")
                            .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // The size is checked before the file is read, so a huge one isn't loaded into memory. The
    // message states 50 MB in words and must follow any change to MostBytes.
    if (info.size() > Attachments::MostBytes) {
        Messages::error(QStringLiteral("Il file \"%1\" è di %2: si possono allegare file fino a 50 "
                                       "MB. Non è stato allegato.")
                            .arg(info.fileName(), sizeText(info.size())));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Il file \"%1\" non si può leggere (%2): non è stato "
                                       "allegato.")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray content = file.readAll();
    Attachment attachment;
    attachment.patientCode = patient.code;
    // Takes away the entry for no visit: index 0 becomes -1 and stores card 0, index 1 stores
    // m_visitCards[0]. An index outside the list gives 0 too.
    const int visit = m_visit->currentIndex() - 1;
    attachment.cardNumber = visit >= 0 && visit < m_visitCards.size() ? m_visitCards[visit] : 0;
    attachment.fileName = info.fileName();
    // Name and content are weighed together, so a file with a missing extension can still get a
    // type from its bytes. This type later decides how the file is opened.
    attachment.kind = QMimeDatabase().mimeTypeForFileNameAndData(path, content).name();
    attachment.day = Clock::today();
    attachment.time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    // Only images are decoded. For the rest the thumbnail stays empty and the list shows the type.
    attachment.thumbnail =
        attachment.kind.startsWith(QLatin1String("image/")) ? thumbnailOf(content) : QByteArray();
    const Connection fresh;
    attachment.by = Login::userName(fresh);
    // A stored attachment gives a code above 0; anything else counts as a failure and ends the
    // loop in attachFiles().
    return Attachments::add(fresh, attachment, content) > 0;
}

// Returns the window only for a picture shown by the program itself. A null result doesn't mean
// failure: it is also what comes back when the file was handed to the desktop.
QWidget *StoriaP::openAttachment()
{
    const int index = m_files->selectedArrivalIndex();
    if (index < 0 || index >= m_attachments.size()) {
        Messages::notice(QStringLiteral("Scegliere un allegato nella lista"));
        return nullptr;
    }
    const Attachment &chosen = m_attachments[index];
    // The content is read only now, by the attachment's code; the list works with the details and
    // the thumbnail.
    const std::optional<QByteArray> content = Attachments::content(m_db, chosen.code);
    if (!content)
        return nullptr;
    QImage image;
    // An image that Qt can't decode fails this test and goes on to the desktop's program like any
    // other file.
    if (chosen.kind.startsWith(QLatin1String("image/")) && image.loadFromData(*content)) {
        auto *window = new PictureWindow(image, chosen.fileName);
        window->show();
        return window;
    }
    // Other files go to the desktop's program from a folder only this user reads.
    const QString folder = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("zampalog-allegati-%1")
                                             .arg(QString::fromLocal8Bit(qgetenv("USER"))));
    // The name kept is the user's: only its last part, never a way out of the folder.
    QString name = QFileInfo(chosen.fileName).fileName();
    // Outside Windows a backslash is an ordinary character to QFileInfo, so a name that holds a
    // Windows path gets this far whole.
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The code in front keeps attachments with the same name apart: number 12 called "esame.pdf"
    // becomes "12_esame.pdf". Opening it again replaces the same file.
    const QString path = QDir(folder).filePath(QStringLiteral("%1_%2").arg(chosen.code).arg(name));
    // QSaveFile writes to a temporary file, and commit() moves it into place. If a step fails, a
    // copy left from an earlier opening stays whole.
    QSaveFile out(path);
    // The order matters: the folder must exist before the file can be opened in it, and the
    // content must be written in full before commit(). The first step that fails skips the rest.
    if (!Files::makePrivateFolder(folder) || !out.open(QIODevice::WriteOnly) ||
        out.write(*content) != content->size() || !out.commit()) {
        Messages::error(QStringLiteral("L'allegato non si può aprire: il file %1 non si può "
                                       "scrivere.")
                            .arg(QDir::toNativeSeparators(path)));
        return nullptr;
    }
    // Done after commit(), which puts the file at this path, and before another program is asked
    // to open it.
    Files::tighten(path);
    Messages::openFile(path);
    return nullptr;
}

void StoriaP::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever carries addresses, because without this Qt wouldn't deliver the drop.
    // dropEvent() sorts out which of them are local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void StoriaP::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // A drop made only of remote addresses is left unaccepted and without a message.
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    attachFiles(paths);
}

// The check that the actions on a patient go through. It returns a copy, so the caller keeps
// working on the same patient to the end, and when there is none it tells the user and moves to
// the code box.
std::optional<Patient> StoriaP::shownPatient()
{
    if (!m_patient) {
        Messages::error(QStringLiteral("Ricercare il Paziente"));
        m_code->setFocus();
        return std::nullopt;
    }
    return m_patient;
}

std::optional<QDate> StoriaP::typedDay(QLineEdit *box, const QString &label, bool &valid,
                                       bool future)
{
    // An empty result has two meanings, told apart by `valid`: true for a box left blank, false
    // for a day that can't be read and has been reported. Callers must test `valid` before they
    // use the day.
    valid = true;
    if (Validation::isBlank(box->text()))
        return std::nullopt;
    // A day to come has a two-digit year of this century; one gone by, of the last hundred
    // years.
    const QString text = box->text().trimmed();
    const QDate ahead = Recalls::dayOf(text);
    // A year typed as 60 is read as 2060 when `future` is set, and as 1960 for a day gone by.
    const std::optional<QDate> day =
        future ? (ahead.isValid() ? std::optional<QDate>(ahead) : std::nullopt)
               : ShortDate::day(text);
    if (!day) {
        valid = false;
        Messages::error(ShortDate::invalidText(label));
        box->setFocus();
        box->selectAll();
    }
    return day;
}

void StoriaP::addWeight()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    // Both boxes must be filled. This is what allows *day to be used below: a blank day has been
    // refused here, and an unreadable one makes `valid` false.
    if (!Validation::require({{m_weightDay, QStringLiteral("Inserire la Data della pesata")},
                              {m_weight, QStringLiteral("Inserire il Peso")}},
                             Beep::No))
        return;
    bool valid = true;
    const std::optional<QDate> day = typedDay(m_weightDay, QStringLiteral("Data pesata"), valid);
    if (!valid)
        return;
    // Checked before the connection is made, so a mistyped weight never reaches the database.
    const std::optional<double> kg = Weights::parseKg(m_weight->text());
    if (!kg) {
        Messages::error(Weights::invalidText());
        m_weight->setFocus();
        m_weight->selectAll();
        return;
    }
    const Connection fresh;
    if (!written(Weights::add(fresh, {0, patient->code, *day, *kg, Login::userName(fresh)})))
        return;
    // The day stays in its box, ready for another weighing of the same date.
    m_weight->clear();
    inputSaved();
    // Brings the new weighing into the list and the chart, and updates the weight in the patient's
    // section.
    refresh();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}

void StoriaP::saveRegistry()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    bool valid = true;
    RegistryEntry entry;
    // Both dates are optional: a blank box becomes an invalid QDate, which dayText() shows as
    // empty.
    entry.chipImplantedOn =
        typedDay(m_chipDay, QStringLiteral("Data impianto microchip"), valid).value_or(QDate());
    if (!valid)
        return;
    entry.registeredOn =
        typedDay(m_registeredDay, QStringLiteral("Data registrazione SINAC"), valid)
            .value_or(QDate());
    if (!valid)
        return;
    // Compared only when both are given. Registration on the same day as the implant is accepted.
    if (entry.chipImplantedOn.isValid() && entry.registeredOn.isValid() &&
        entry.registeredOn < entry.chipImplantedOn) {
        Messages::error(QStringLiteral("La registrazione SINAC non può precedere l'impianto del "
                                       "microchip"));
        m_registeredDay->setFocus();
        return;
    }
    // Gives the number in the form to be stored, or nothing when it isn't valid.
    const std::optional<QString> passport = PetRegistry::passportNumber(m_passport->text());
    if (!passport) {
        Messages::error(QStringLiteral("Numero passaporto non valido: due lettere del paese (IT) "
                                       "e da 6 a 13 lettere o cifre"));
        m_passport->setFocus();
        m_passport->selectAll();
        return;
    }
    entry.passport = *passport;
    entry.state = m_registryState->currentText();
    const Connection fresh;
    // Nothing is refreshed afterwards: none of the three lists shows registry data.
    if (!written(PetRegistry::write(fresh, patient->code, entry)))
        return;
    // Shows the number as it was stored, which may differ from what was typed.
    m_passport->setText(entry.passport);
    inputSaved();
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}

void StoriaP::addVaccination()
{
    const std::optional<Patient> patient = shownPatient();
    if (!patient)
        return;
    // Only the day and the product are required; lot, lot expiry, vet and next dose may stay
    // blank.
    if (!Validation::require({{m_doseDay, QStringLiteral("Inserire la Data della vaccinazione")},
                              {m_product, QStringLiteral("Inserire il Prodotto")}},
                             Beep::No))
        return;
    bool valid = true;
    Vaccination dose;
    dose.patientCode = patient->code;
    dose.day = typedDay(m_doseDay, QStringLiteral("Data vaccinazione"), valid).value_or(QDate());
    if (!valid)
        return;
    // The expiry and the next dose are read as days to come, the vaccination itself as a day gone
    // by.
    dose.lotExpiry =
        typedDay(m_lotExpiry, QStringLiteral("Scadenza lotto"), valid, true).value_or(QDate());
    if (!valid)
        return;
    dose.nextDue =
        typedDay(m_nextDue, QStringLiteral("Prossima dose"), valid, true).value_or(QDate());
    if (!valid)
        return;
    // The next dose must be at least a day later: the same date is refused. A blank box gives an
    // invalid date and skips the check.
    if (dose.nextDue.isValid() && dose.nextDue <= dose.day) {
        Messages::error(QStringLiteral("La prossima dose deve venire dopo la vaccinazione"));
        m_nextDue->setFocus();
        return;
    }
    dose.product = m_product->text().trimmed();
    dose.lot = m_lot->text().trimmed();
    dose.vet = m_vet->text().trimmed();
    const Connection fresh;
    dose.by = Login::userName(fresh);
    // Here a negative result means failure; it isn't an Outcome, so written() doesn't apply.
    if (Vaccinations::add(fresh, dose) < 0)
        return;
    inputSaved();
    refresh();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}

void StoriaP::printBooklet()
{
    // The result isn't used, because when nothing was printed the user has already been told.
    if (const std::optional<Patient> patient = shownPatient())
        PatientStory::printBooklet(m_db, *patient);
}

void StoriaP::printHistory()
{
    if (const std::optional<Patient> patient = shownPatient())
        PatientStory::printHistory(m_db, *patient);
}
