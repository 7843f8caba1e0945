#pragma once

#include "printing/Page.h"

#include <QPainter>

#include <memory>

class QPagedPaintDevice;

// Draws with a QPainter on a printer's device (PrinterDevice): the system's print queue or a
// PDF file. The painter starts at the first drawing, so that the paper chosen in the set-up
// applies.
class PainterPage : public Page
{
public:
    // A page for a printer of the system; positions start at its printable area.
    static std::unique_ptr<PainterPage> forPrinter(const QString &printer, const QString &document);
    // A page written to a PDF file; positions start PdfMargin in from the paper's corner.
    static std::unique_ptr<PainterPage> forPdf(const QString &path, const QString &document);

    // How far in from the paper's left and top edges a page in a PDF file starts, in
    // centimetres: where a typical printer's printable area starts (12 points, about 4 mm), so
    // that the file printed later at full size looks like a page printed directly.
    static constexpr double PdfMargin = 12 / 72.0 * 2.54;

    // The notice after a page went to a PDF file: the file's path and the offer to open it.
    static QString fileWritten(const QString &path);

    ~PainterPage() override;

protected:
    void drawText(double x, double y, const QString &text, const Style &style) override;
    void drawSegment(double x1, double y1, double x2, double y2, int widthPixels) override;
    void choosePaperA4() override;
    void startNextPage() override;
    bool finish() override;

private:
    PainterPage(std::unique_ptr<QPagedPaintDevice> printer, QString file, QString where);
    bool start();
    double toPixels(double centimetres) const;

    std::unique_ptr<QPagedPaintDevice> m_printer;
    QPainter m_painter;
    // The PDF file written; empty for a printer.
    QString m_file;
    QString m_where;
    bool m_started = false;
    bool m_failed = false;
};
