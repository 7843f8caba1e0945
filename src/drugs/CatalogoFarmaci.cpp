/*
 * Shows the drug catalogue as a searchable list and lets the user load it from a CSV file. Typing,
 * the search button, opening the screen and finishing an import all lead to search, which refills
 * the list and the count from the text box. Importing takes two steps: the dialog's choice arrives
 * later as a signal that starts importFile.
 */
#include "drugs/CatalogoFarmaci.h"

#include "core/stores/DrugCatalogue.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CatalogoFarmaci::CatalogoFarmaci()
    : Screen(QStringLiteral("CatalogoFarmaci"), QStringLiteral("Catalogo Farmaci"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Ricerca"), {
                                                {"Nome, principio attivo,\nAIC o GTIN", "Text1"},
                                            });

    auto *listBox = new QGroupBox(QStringLiteral("Farmaci"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_drugs = new ResultList(QStringLiteral("ListView1"));
    m_drugs->setColumns({
        {QStringLiteral("Medicinale"), 2600},
        {QStringLiteral("Confezione"), 2600},
        {QStringLiteral("AIC"), 1100},
        {QStringLiteral("GTIN"), 1500},
        {QStringLiteral("Principio attivo"), 2200},
        {QStringLiteral("Titolare"), 1800},
        {QStringLiteral("Stato"), 900},
    });
    listLayout->addWidget(m_drugs);
    m_found = new QLabel;
    m_found->setObjectName(QStringLiteral("Label1"));
    listLayout->addWidget(m_found);
    form.add(listBox);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Cerca")), &QPushButton::clicked,
            this, [this] { search(true); });
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Importa Elenco...")),
            &QPushButton::clicked, this, &CatalogoFarmaci::chooseFile);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_text = control<QLineEdit>(QStringLiteral("Text1"));
    // textEdited fires for the user's typing and not for text set by code. The search runs at each
    // change, so it stays silent when nothing matches.
    connect(m_text, &QLineEdit::textEdited, this, [this] { search(false); });
    // The width is the sum of the column widths above plus 600 twips, 13300 in all; a changed
    // column must be changed here too.
    resize(ResultList::twipsToPixels(2600 + 2600 + 1100 + 1500 + 2200 + 1800 + 900 + 600, this),
           520);
    // The first search comes last because it uses the list, the count label and the text box, all
    // assigned above.
    search(false);
}

// With report true, an empty result also opens a notice; the count is shown either way.
void CatalogoFarmaci::search(bool report)
{
    std::unique_ptr<ListRows> drugs = DrugCatalogue::search(m_text->text());
    // A null result differs from an empty one: the old rows and count are cleared, and no "none
    // found" notice appears.
    if (!drugs) {
        m_drugs->clear();
        m_found->clear();
        return;
    }
    const qsizetype found = m_drugs->showRows(std::move(drugs));
    m_found->setText(QStringLiteral("Farmaci trovati: %1").arg(found));
    if (found == 0 && report)
        Messages::notice(QStringLiteral("Nessun Farmaco trovato"));
}

void CatalogoFarmaci::chooseFile()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Elenco dei medicinali veterinari"),
                                   QString(), QStringLiteral("File CSV (*.csv);;Tutti i file (*)"));
    // open returns at once, so the dialog must outlive this function; it deletes itself when
    // closed. Cancelling emits no fileSelected, and nothing is imported.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &CatalogoFarmaci::importFile);
    dialog->open();
}

void CatalogoFarmaci::importFile(const QString &path)
{
    const DrugCatalogue::ImportSummary summary = DrugCatalogue::importFile(m_db, path);
    const QString text = summary.lines().join(QLatin1Char('\n'));
    if (summary.imported())
        Messages::notice(text);
    else
        Messages::error(text);
    // The list is refreshed after either outcome, keeping the text already typed as the filter.
    search(false);
}
