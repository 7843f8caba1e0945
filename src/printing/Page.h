#pragma once

#include <QFont>
#include <QString>

// How to print a document
// -----------------------
//   #include "printing/Letterhead.h"
//   #include "printing/Printing.h"
//
//   const auto lines = Letterhead::read(Letterhead::invoiceFile()); // shows "ERRORE" itself
//   if (!lines)
//       return;                                    // no page at all
//   std::unique_ptr<Page> page = Printing::openPage(QStringLiteral("Fattura"));
//   if (!page)
//       return;                                    // the failure was already shown
//   page->setFontName(QStringLiteral("Courier New"));
//   ...moveTo / printLine / printAndStay / emptyLine / drawLine...
//   page->endDocument();                           // one page, to the printer or a PDF file
//
// Printing::openPage sends the page to the system's default printer when there is one, and
// otherwise to a new PDF file under stampe/ in the working directory. Tests replace the
// destination: Printing::Recorder (Printing.h) collects every page as a RecordingPage, and
// Printing::setDestination(Printing::Destination::PdfFiles) forces PDF files. Letterhead
// documents (reports, consents, certificates, estimate) go through Layout::printDocument
// (Layout.h), which does the set-up and the letterhead block.
//
// The print primitives: the only way a document reaches paper. Positions are in centimetres
// from the top left of the printable area (the top left of the first character cell), unless
// the unit is still twips (the invoice prints its letterhead before choosing centimetres).
// A page starts in twips at (0, 0), "Courier New" 12 points, no style, line width 1.
// This class keeps the print state and the current position; a back-end only draws.
class Page
{
public:
    enum class Unit { Twips, Centimetres };

    struct Style
    {
        QString family = QStringLiteral("Courier New");
        double points = 12;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    Page() = default;
    virtual ~Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    void setUnit(Unit unit);
    void setFontName(const QString &family);
    void setFontSize(double points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setPaperA4();
    void setLineWidth(int printerPixels);

    void moveTo(double x, double y);
    // Draws the text, then goes to x = 0 one line lower (the line height of the current font).
    // A line break inside the text continues at x = 0 one line lower.
    void printLine(const QString &text);
    // Draws the text and stays just after it on the same line.
    void printAndStay(const QString &text);
    void emptyLine();
    void drawLine(double x1, double y1, double x2, double y2);

    // Ends this page and goes on at the top of a new sheet of the same document, at (0, 0) in
    // the current style; false when the document has ended.
    bool nextPage();
    // Completes the page and releases it; false after reporting a failure to the user.
    bool endDocument();

    // The current position in centimetres and the current style.
    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    const Style &style() const { return m_style; }
    Unit unit() const { return m_unit; }

    // The font of a style, and the height of one line and the width of a text in it, in
    // centimetres.
    static QFont font(const Style &style);
    static double lineHeight(const Style &style);
    static double textWidth(const QString &text, const Style &style);

protected:
    // A piece of text without line breaks, its top left corner at (x, y) in centimetres.
    virtual void drawText(double x, double y, const QString &text, const Style &style) = 0;
    virtual void drawSegment(double x1, double y1, double x2, double y2, int widthPixels) = 0;
    virtual void choosePaperA4() {}
    virtual void startNextPage() = 0;
    virtual bool finish() = 0;

private:
    double toCentimetres(double value) const;
    void print(const QString &text, bool stay);

    Unit m_unit = Unit::Twips;
    Style m_style;
    int m_lineWidth = 1;
    double m_x = 0;
    double m_y = 0;
    bool m_ended = false;
};
