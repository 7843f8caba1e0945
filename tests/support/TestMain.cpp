#include "support/TestMain.h"

#include "printing/Printing.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Entry
{
    const char *name;
    std::function<QObject *()> factory;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> all;
    return all;
}

} // namespace

namespace TestRegistry {

bool add(const char *name, std::function<QObject *()> factory)
{
    entries().push_back({name, std::move(factory)});
    return true;
}

} // namespace TestRegistry

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    // No test sends a page to a real printer: pages become PDF files under stampe/ in the
    // test's working folder, unless a test records them or chooses the print queue itself.
    Printing::setDestination(Printing::Destination::PdfFiles);
    int failures = 0;
    for (const Entry &entry : entries()) {
        std::unique_ptr<QObject> test(entry.factory());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
