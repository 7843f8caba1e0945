#pragma once

#include "printing/RecordingPage.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// What a test expects of one printed text: place in cm, size in points, the styles that are on
// ("B", "I", "U" in any combination, "" for regular) and the text.
struct ExpectedText
{
    double x;
    double y;
    double size;
    QString style;
    QString text;
};
Q_DECLARE_METATYPE(QList<ExpectedText>)

QString styleOf(const RecordingPage::Text &text);
// The first difference between what was printed and what was expected, or an empty text.
QString firstDifference(const QList<RecordingPage::Text> &printed,
                        const QList<ExpectedText> &expected);

// The letterhead files of the test, in a folder of their own, for as long as it lives.
class LetterheadFolder
{
public:
    explicit LetterheadFolder(const QByteArray &reports = defaultReports());
    ~LetterheadFolder();
    LetterheadFolder(const LetterheadFolder &) = delete;
    LetterheadFolder &operator=(const LetterheadFolder &) = delete;

    void write(const QByteArray &reports);
    void remove();
    QString reportsPath() const;
    static QByteArray defaultReports();
    // The letterhead block that defaultReports() prints.
    static QList<ExpectedText> defaultBlock();

private:
    QTemporaryDir m_dir;
};

// Fills every box of a document screen with "v" and its control name and chooses the last entry
// of every list, so that each printed value shows where it came from.
void fillEveryField(QWidget *screen);
