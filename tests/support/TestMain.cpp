/*
 * Runs the test classes linked into one executable. Each class's registration calls
 * TestRegistry::add during static initialization and fills one shared list, which must not grow
 * once main holds pointers into it. main sorts the command line into Qt Test options and function
 * names, picks the classes to run, then makes, runs and destroys one test object at a time through
 * QTest::qExec. The exit status is 1 when a class failed, a function name matched no class, or
 * TestSupport reports a failure outside the tests.
 */
#include "support/TestMain.h"

#include "printing/Printing.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaMethod>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Entry
{
    QByteArray name;
    // Lets a test function be looked up by name without making the test object.
    const QMetaObject *meta;
    std::function<QObject *()> factory;
    bool hidden;
};

// The list is built on first use, so static initializers of other source files can add to it in
// whatever order they run.
std::vector<Entry> &entries()
{
    static std::vector<Entry> all;
    return all;
}

// Finds hidden classes too, which is how they can be run by name. Null means the word is no class
// name.
const Entry *entryNamed(const QByteArray &name)
{
    for (const Entry &entry : entries())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Qt Test's options that take the next argument as their value.
bool takesValue(const QByteArray &option)
{
    static const QSet<QByteArray> options = {
        "-o",          "-maxwarnings",  "-eventdelay",   "-keydelay", "-mousedelay", "-seed",
        "-iterations", "-minimumvalue", "-minimumtotal", "-median",   "-perfcounter"};
    return options.contains(option);
}

// Looks for a private slot without parameters, the form Qt Test runs. A data row after a colon is
// ignored: "opens:first" is looked up as "opens".
bool hasTestFunction(const QMetaObject *meta, const QByteArray &function)
{
    const QByteArray name = function.split(':').constFirst();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
            method.parameterCount() == 0 && method.name() == name)
            return true;
    }
    return false;
}

struct Run
{
    const Entry *entry;
    QList<QByteArray> functions;
};

// "-o results.xml,junitxml" gives each class of a run of several its own file,
// "results.ListaATest.xml", rather than each class writing over the one before.
QList<QByteArray> optionsFor(const QList<QByteArray> &options, const QByteArray &className,
                             bool several)
{
    // A copy, so that the next class starts again from the names given on the command line.
    QList<QByteArray> result = options;
    if (!several)
        return result;
    for (qsizetype i = 0; i + 1 < result.size(); ++i) {
        if (result[i] != "-o")
            continue;
        QByteArray &value = result[i + 1];
        const qsizetype comma = value.lastIndexOf(',');
        const QByteArray file = comma < 0 ? value : value.left(comma);
        // Standard output has no file name to change, so the classes share it.
        if (file == "-")
            continue;
        const QFileInfo info(QString::fromLocal8Bit(file));
        // For ListaATest, "out/results.xml,junitxml" becomes
        // "out/results.ListaATest.xml,junitxml": the class goes before the last suffix and the
        // format after the comma is put back.
        QString named =
            info.path() + '/' + info.completeBaseName() + '.' + QString::fromLatin1(className);
        if (!info.suffix().isEmpty())
            named += '.' + info.suffix();
        value = named.toLocal8Bit() + (comma < 0 ? QByteArray() : value.mid(comma));
    }
    return result;
}

// The last net under the message sink: a real message box (a test that restored real boxes
// with Messages::setSink({})) fails the test and is closed instead of waiting for a click.
class BoxCloser : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                TestSupport::fail(QStringLiteral("Unexpected message box: %1:%2")
                                      .arg(box->windowTitle(), box->text()));
                // Closing waits for the event loop, so the box finishes showing first; with the
                // box as context, the call is dropped if it is destroyed earlier.
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace TestRegistry {

// The result is there only so that a namespace-scope constant can be initialized with it, which
// makes the call run before main.
bool add(const char *name, const QMetaObject *meta, std::function<QObject *()> factory, bool hidden)
{
    entries().push_back({name, meta, std::move(factory), hidden});
    return true;
}

} // namespace TestRegistry

int main(int argc, char *argv[])
{
    // Must come before QApplication, whose constructor loads the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    // No test sends a page to a real printer: pages become PDF files under stampe/ in the
    // test's working folder, unless a test records them or chooses the print queue itself.
    Printing::setDestination(Printing::Destination::PdfFiles);

    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << argv[i];

    if (arguments == QList<QByteArray>{"--list-classes"}) {
        for (const Entry &entry : entries())
            if (!entry.hidden)
                std::printf("%s\n", entry.name.constData());
        return 0;
    }

    // Options stay with every class; test function names go to the classes that have them.
    std::vector<Run> runs;
    QList<QByteArray> options;
    QList<QByteArray> functions;
    // Only the first argument can name a class; the rest then goes to Qt Test unsorted, function
    // names included.
    if (!arguments.isEmpty() && entryNamed(arguments.first())) {
        runs.push_back({entryNamed(arguments.takeFirst()), {}});
        options = arguments;
    } else {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (arguments[i].startsWith('-')) {
                options << arguments[i];
                // Without this the file after "-o" would be taken for a test function and end the
                // run as unknown.
                if (takesValue(arguments[i]) && i + 1 < arguments.size())
                    options << arguments[++i];
            } else {
                functions << arguments[i];
            }
        }
        for (const Entry &entry : entries()) {
            if (entry.hidden)
                continue;
            Run run{&entry, {}};
            for (const QByteArray &function : functions)
                if (hasTestFunction(entry.meta, function))
                    run.functions << function;
            // A class with none of the named functions is left out, because Qt Test given no names
            // would run all its functions.
            if (functions.isEmpty() || !run.functions.isEmpty())
                runs.push_back(run);
        }
        for (const QByteArray &function : functions) {
            bool found = false;
            for (const Entry &entry : entries())
                found = found || hasTestFunction(entry.meta, function);
            if (!found) {
                std::fprintf(stderr, "No test class has a test function %s\n",
                             function.constData());
                return 1;
            }
        }
    }

    BoxCloser closer;
    app.installEventFilter(&closer);
    int failedClasses = 0;
    for (const Run &run : runs) {
        QList<QByteArray> classArguments{argv[0]};
        classArguments << optionsFor(options, run.entry->name, runs.size() > 1) << run.functions;
        std::vector<char *> classArgv;
        // Qt Test gets pointers into these byte arrays, so classArguments must stay unchanged
        // until qExec returns.
        for (QByteArray &argument : classArguments)
            classArgv.push_back(argument.data());
        TestSupport::failOnUnexpectedMessages();
        const std::unique_ptr<QObject> test(run.entry->factory());
        if (QTest::qExec(test.get(), int(classArgv.size()), classArgv.data()) != 0)
            ++failedClasses;
    }
    return failedClasses == 0 && !TestSupport::failedOutsideTests() ? 0 : 1;
}
