#pragma once

#include "support/PrintCheck.h"

#include <QObject>

// What every document screen (a form that prints one page from its layout table) must do,
// checked over the screens that a test class of one folder lists in its tables.
class DocumentTest : public QObject
{
    Q_OBJECT

protected:
    // Rows of "screen" and "rows": the page printed after fillEveryField(), below the letterhead.
    virtual void addPrintedPages() = 0;
    // Rows of "screen", "title", "dates" (boxes that open on today's date), "lists" and "fields".
    virtual void addDefaults() = 0;
    // Rows of "screen", "control", "x", "y" and "size": boxes printed in one piece, whose second
    // line starts at the left edge one line lower.
    virtual void addOnePieceBoxes() = 0;

private slots:
    void everyRow_data();
    void everyRow();
    void emptyBoxesPrintNothing_data();
    void emptyBoxesPrintNothing();
    void opensWithItsDefaults_data();
    void opensWithItsDefaults();
    void lineBreakInAOnePieceBox_data();
    void lineBreakInAOnePieceBox();
    void everyMenuCommandIsEnabled_data();
    void everyMenuCommandIsEnabled();
};
