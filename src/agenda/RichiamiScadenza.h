#pragma once

#include "core/db/Database.h"
#include "core/stores/RecallNotices.h"
#include "core/stores/Recalls.h"
#include "ui/Screen.h"

#include <vector>

class MailSending;
class QComboBox;
class QProgressDialog;
class QLineEdit;
class ResultList;

// The recalls due in a period, grouped by owner, and their notices: letters, the call list,
// e-mails and the file for an SMS service. Each notice sent marks its recalls "avvisato".
class RichiamiScadenza : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RichiamiScadenza)

public:
    RichiamiScadenza();
    // True while the e-mails are being sent (off the interface's thread).
    [[nodiscard]] bool isSending() const;

private:
    // Reads the list again with the filter of the boxes; false when a box is wrong (reported).
    bool refresh();
    void search();
    void printLetters();
    void printCallList();
    void sendEmails();
    // Asks a person about each e-mail of uncertain fate; false after a database failure.
    bool decideUncertain();
    void emailsSent(const RecallNotices::Sending &sending);
    void writeSmsFile();
    void markCalled();
    // The owners of the list with the recalls still to be done, or none after telling the user
    // there are none.
    std::vector<OwnerRecalls> listedOwners();
    // Records the notice for the owner's first `count` recalls (all of them by default).
    bool mark(const OwnerRecalls &owner, const QString &channel, qsizetype count = -1);

    Connection m_db;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_kind;
    QComboBox *m_state;
    ResultList *m_list;
    std::vector<DueRecall> m_due;
    MailSending *m_sending = nullptr;
    QProgressDialog *m_progress = nullptr;
    std::vector<RecallNotices::Sent> m_results;
    QStringList m_withoutEmail;
};
