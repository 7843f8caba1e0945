#include "invoicing/DatiFiscaliStudio.h"

#include "core/tax/StudioData.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Form::Kind;

namespace {

const QString Rate20 = QStringLiteral("20%");
const QString Rate22 = QStringLiteral("22%");

// The box of each field, for the focus after a message.
const char *controlOf(Studio::Field field)
{
    switch (field) {
    case Studio::Field::Surname:
        return "Text1";
    case Studio::Field::Name:
        return "Text2";
    case Studio::Field::VatNumber:
        return "Text3";
    case Studio::Field::TaxCode:
        return "Text4";
    case Studio::Field::Address:
        return "Text5";
    case Studio::Field::PostCode:
        return "Text6";
    case Studio::Field::Town:
        return "Text7";
    case Studio::Field::Province:
        return "Text8";
    case Studio::Field::VatRate:
        return "Combo1";
    case Studio::Field::Progressive:
        return "Text9";
    }
    return "Text1";
}

} // namespace

DatiFiscaliStudio::DatiFiscaliStudio()
    : Screen(QStringLiteral("DatiFiscaliStudio"), QStringLiteral("Dati fiscali dello studio"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    const StudioData data = Studio::load();
    m_loadedRate = data.vatRate;
    Form::Builder form(this);
    form.section(QStringLiteral("Chi emette le fatture"),
                 {
                     {"Cognome (o nome dello studio)", "Text1", Kind::Line, data.surname, {}, true},
                     {"Nome", "Text2", Kind::Line, data.name},
                     {"Partita IVA", "Text3", Kind::Line, data.vatNumber, {}, true},
                     {"Codice Fiscale", "Text4", Kind::Line, data.taxCode, {}, true},
                     {"Indirizzo", "Text5", Kind::Line, data.address, {}, true},
                     {"CAP", "Text6", Kind::Line, data.postCode, {}, true},
                     {"Città", "Text7", Kind::Line, data.town, {}, true},
                     {"Provincia", "Text8", Kind::Line, data.province, {}, true},
                 },
                 2);
    form.section(QStringLiteral("Fatture"),
                 {
                     {"Aliquota IVA delle nuove fatture",
                      "Combo1",
                      Kind::Combo,
                      data.vatRate == Studio::VatRate ? Rate22 : Rate20,
                      {Rate20, Rate22}},
                     {"Prossimo progressivo fattura elettronica", "Text9", Kind::Line,
                      QString::number(data.nextProgressive)},
                 },
                 1);
    auto *note = new QLabel(
        QStringLiteral("Con il 22% le nuove fatture calcolano l'ENPAV al 2% dell'imponibile e "
                       "l'IVA al 22% di imponibile più ENPAV. Le fatture già emesse non "
                       "cambiano."),
        this);
    note->setWordWrap(true);
    form.add(note);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &DatiFiscaliStudio::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_rate = control<QComboBox>(QStringLiteral("Combo1"));
}

QLineEdit *DatiFiscaliStudio::box(const char *name) const
{
    return control<QLineEdit>(QString::fromLatin1(name));
}

void DatiFiscaliStudio::save()
{
    StudioData data;
    data.surname = box("Text1")->text().trimmed();
    data.name = box("Text2")->text().trimmed();
    data.vatNumber = box("Text3")->text().trimmed();
    data.taxCode = box("Text4")->text().trimmed().toUpper();
    data.address = box("Text5")->text().trimmed();
    data.postCode = box("Text6")->text().trimmed();
    data.town = box("Text7")->text().trimmed();
    data.province = box("Text8")->text().trimmed().toUpper();
    // Leaving 20% as it was keeps "no choice made".
    if (m_rate->currentText() == Rate22)
        data.vatRate = Studio::VatRate;
    else
        data.vatRate = m_loadedRate == 0 ? 0 : Studio::OldVatRate;
    bool isNumber = false;
    data.nextProgressive = box("Text9")->text().trimmed().toInt(&isNumber);
    if (!isNumber)
        data.nextProgressive = 0;

    const QList<Studio::Problem> problems = Studio::problems(data);
    if (!problems.isEmpty()) {
        Messages::error(problems.first().message);
        auto *field = findChild<QWidget *>(QString::fromLatin1(controlOf(problems.first().field)));
        if (field)
            field->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        Messages::beep();
        return;
    }
    if (!Studio::save(data)) {
        Messages::error(QStringLiteral("Impossibile scrivere i dati fiscali nel file delle "
                                       "impostazioni"));
        return;
    }
    inputSaved();
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
    close();
}
