/*
 * Prints through Qt: a QtPrinter pairs a QPrinter with a QtCanvas and a QPainter, and
 * QtPrinterService hands out one such printer kept for every use. Printers() gives the service a
 * test installed with SetPrinterService, else the system one. A document runs BeginDoc, then
 * NewPage between pages, then EndDoc; drawing goes through the canvas only while the painter is
 * active. TestPrinter keeps each page as a white image of the page size, together with the canvas
 * calls recorded on it.
 */
#include "platform/ui/Printer.h"

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/TestPrinter.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace plat {

namespace {

// The owner's form window when there is one, else the active window, which may be null.
QWidget* DialogParent(const Control* owner)
{
    if (owner != nullptr)
        if (const Form* form = owner->ParentForm()) return form->Widget();
    return QApplication::activeWindow();
}

// The system's printer on Qt's print support: the printers the system
// lists, and PDF files chosen in the print dialog.
class QtPrinter : public Printer {
public:
    // The canvas is bound to the printer from the start, so it can measure before any document
    // begins.
    QtPrinter() : m_printer(QPrinter::HighResolution), m_canvas(&m_printer) {}

    // A PDF file without a dialog.
    QtPrinter(const std::string& pdfPath, int pixelsPerInch, PaperSize paper)
        : m_printer(QPrinter::HighResolution), m_canvas(&m_printer)
    {
        // Makes SetupDialog answer OK without showing a dialog.
        m_pdfOnly = true;
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(ToQString(pdfPath));
        m_printer.setResolution(pixelsPerInch);
        m_printer.setPageSize(QPageSize(paper == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4));
        m_printer.setPageOrientation(QPageLayout::Portrait);
        // QuarterInchMm is 25.4 mm / 4 = 6.35 mm on each side.
        m_printer.setPageMargins(QMarginsF(QuarterInchMm, QuarterInchMm, QuarterInchMm, QuarterInchMm),
                                 QPageLayout::Millimeter);
        // Text is measured at the printer's resolution, e.g. 300 pixels per inch.
        m_canvas.GetFont().pixelsPerInch = m_printer.resolution();
    }

    bool SetupDialog(const Control* owner) override
    {
        // A test script's answer comes first, for the PDF printer too.
        if (ScopedDialogScript* script = ScopedDialogScript::Current()) return script->TakePrinterSetup();
        if (m_pdfOnly) return true;
        QPrintDialog dialog(&m_printer, DialogParent(owner));
        // One copy of everything that is laid out.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        // Lets the user choose a PDF file in place of a printer.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        const bool ok = RunDialog(dialog) == QDialog::Accepted;
        // The canvas measures in the chosen printer's resolution.
        m_canvas.GetFont().pixelsPerInch = m_printer.resolution();
        return ok;
    }

    // The printable area in device pixels, which is also the canvas's origin and extent.
    int PageWidth() const override { return m_printer.pageRect(QPrinter::DevicePixel).toRect().width(); }
    int PageHeight() const override { return m_printer.pageRect(QPrinter::DevicePixel).toRect().height(); }
    int PixelsPerInch() const override { return m_printer.resolution(); }
    Canvas& GetCanvas() override { return m_canvas; }

    bool BeginDoc() override
    {
        // Calling BeginDoc again while a document is open does nothing and reports success.
        // Otherwise the copy count is reset to 1, whatever the dialog set.
        if (m_painter.isActive()) return true;
        m_printer.setCopyCount(1);
        if (!m_painter.begin(&m_printer)) return false;
        m_canvas.BeginPaint(&m_painter);
        return true;
    }

    void NewPage() override
    {
        if (m_painter.isActive()) m_printer.newPage();
    }

    void EndDoc() override
    {
        // The canvas lets go of the painter before the painter ends.
        if (!m_painter.isActive()) return;
        m_canvas.EndPaint();
        m_painter.end();
    }

    bool Printing() const override { return m_painter.isActive(); }

private:
    static constexpr double QuarterInchMm = 6.35;
    QPrinter m_printer;
    QtCanvas m_canvas;
    QPainter m_painter;
    bool m_pdfOnly = false;
};

class QtPrinterService : public PrinterService {
public:
    // A PDF file can always be printed to, with or without printers of the
    // system.
    bool AnyPrinter() override { return true; }
    Printer& SystemPrinter() override
    {
        // Created on first use and kept, so the dialog's choices carry over to the next document.
        if (!m_printer) m_printer = std::make_unique<QtPrinter>();
        return *m_printer;
    }

private:
    std::unique_ptr<QtPrinter> m_printer;
};

PrinterService* g_service = nullptr;

} // namespace

PdfPrinterService::PdfPrinterService(const std::string& path, int pixelsPerInch, PaperSize paper)
    : m_printer(std::make_unique<QtPrinter>(path, pixelsPerInch, paper))
{
}

PdfPrinterService::~PdfPrinterService() = default;

PrinterService& Printers()
{
    // A service a test installed takes precedence; otherwise the system service, created on the
    // first call.
    if (g_service != nullptr) return *g_service;
    static QtPrinterService system;
    return system;
}

PrinterService* SetPrinterService(PrinterService* service)
{
    // The caller gets the previous service so it can restore it, as ScopedPrinterService does.
    PrinterService* previous = g_service;
    g_service = service;
    return previous;
}

// ---- TestPrinter ----

TestPrinter::TestPrinter(int pixelsPerInch, int pageWidth, int pageHeight)
    : m_ppi(pixelsPerInch), m_width(pageWidth), m_height(pageHeight), m_measure(1, 1, QImage::Format_RGB32)
{
    // Rounded to whole dots per meter: 300 / 0.0254 = 11811.02, plus 0.5, truncates to 11811.
    const int dotsPerMeter = static_cast<int>(pixelsPerInch / 0.0254 + 0.5);
    m_measure.setDotsPerMeterX(dotsPerMeter);
    m_measure.setDotsPerMeterY(dotsPerMeter);
    // The 1x1 image serves only to give the measuring canvas its resolution; the recording canvas
    // draws through it.
    m_device = std::make_unique<QtCanvas>(&m_measure, pixelsPerInch);
    m_canvas = std::make_unique<RecordingCanvas>(*m_device);
}

// A document still open when the printer is destroyed is finished, so its last page's calls are
// stored.
TestPrinter::~TestPrinter() { EndDoc(); }

bool TestPrinter::SetupDialog(const Control*)
{
    // Counted even when a script supplies the answer.
    ++m_setups;
    if (ScopedDialogScript* script = ScopedDialogScript::Current()) return script->TakePrinterSetup();
    return m_setupAnswer;
}

Canvas& TestPrinter::GetCanvas() { return *m_canvas; }

void TestPrinter::StartPage()
{
    // Each page gets a blank white image at the measuring resolution, plus an empty slot in
    // m_calls that FinishPage fills.
    QImage page(m_width, m_height, QImage::Format_RGB32);
    page.setDotsPerMeterX(m_measure.dotsPerMeterX());
    page.setDotsPerMeterY(m_measure.dotsPerMeterY());
    page.fill(Qt::white);
    m_pages.push_back(page);
    m_calls.emplace_back();
    m_canvas->Clear();
    m_painter.begin(&m_pages.back());
    m_device->BeginPaint(&m_painter);
}

void TestPrinter::FinishPage()
{
    m_device->EndPaint();
    m_painter.end();
    // The calls recorded on this page go into its slot, and the recorder starts empty for the next
    // page.
    m_calls.back() = m_canvas->Calls();
    m_canvas->Clear();
}

bool TestPrinter::BeginDoc()
{
    // A second BeginDoc neither counts another document nor starts another page.
    if (m_printing) return true;
    m_printing = true;
    ++m_documents;
    StartPage();
    return true;
}

void TestPrinter::NewPage()
{
    if (!m_printing) return;
    FinishPage();
    StartPage();
}

void TestPrinter::EndDoc()
{
    if (!m_printing) return;
    FinishPage();
    m_printing = false;
}

void TestPrinter::Clear()
{
    // The open document is finished first, so the painter is not left on a page that is about to
    // be cleared.
    EndDoc();
    m_pages.clear();
    m_calls.clear();
    m_documents = 0;
}

} // namespace plat
