#pragma once

#include "core/db/Database.h"
#include "core/stores/Attachments.h"
#include "core/stores/Patients.h"
#include "core/stores/Vaccinations.h"
#include "core/stores/Weights.h"
#include "ui/Screen.h"

#include <QDate>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class ResultList;
class WeightChart;

// The animal's story in one place: found by its code, its weights with their chart, the
// registry's data, its vaccinations, and the printed booklet and history.
class StoriaP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoriaP)

public:
    StoriaP();

    // Shows the patient with that code, as its search does.
    void showPatient(qint64 code);
    // Attaches the files to the patient shown (the file dialog's choice, or files dropped on
    // the screen); the number attached.
    int attachFiles(const QStringList &paths);
    // Opens the attachment chosen in the list: a picture large in a window of its own, any
    // other file with the desktop's program for its kind. The window, or nullptr.
    QWidget *openAttachment();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void search();
    void addWeight();
    void saveRegistry();
    void addVaccination();
    void chooseFiles();
    bool attachFile(const Patient &patient, const QString &path);
    void showThumbnail();
    void printBooklet();
    void printHistory();

    // The patient shown, or nothing after telling the user to search for one.
    std::optional<Patient> shownPatient();
    // A typed day in a box, gone by or (`future`) to come: nothing in an empty box, or, after
    // telling the user, when it is no real day (`valid` false).
    std::optional<QDate> typedDay(QLineEdit *box, const QString &label, bool &valid,
                                  bool future = false);
    void showWeights(const QList<Weight> &weights);
    void showVaccinations(const QList<Vaccination> &doses);
    void showAttachments(const QList<Attachment> &attachments);
    void refresh();

    Connection m_db;
    std::optional<Patient> m_patient;
    QLineEdit *m_code;
    QLineEdit *m_weightDay;
    QLineEdit *m_weight;
    ResultList *m_weights;
    WeightChart *m_chart;
    QLineEdit *m_chipDay;
    QLineEdit *m_registeredDay;
    QComboBox *m_registryState;
    QLineEdit *m_passport;
    QLineEdit *m_doseDay;
    QLineEdit *m_product;
    QLineEdit *m_lot;
    QLineEdit *m_lotExpiry;
    QLineEdit *m_vet;
    QLineEdit *m_nextDue;
    ResultList *m_doses;
    QComboBox *m_visit;
    ResultList *m_files;
    QLabel *m_thumbnail;
    QList<Attachment> m_attachments;
    // The record cards the visit list offers, after its first entry (none).
    QList<qint64> m_visitCards;
};
