// The anchors of bench_start: a bare Qt dialog asking for a name and a password (two labels,
// two text boxes, OK and Annulla, stock Qt and nothing of the program's), or with --empty a
// dialog with nothing in it. The window's first paint is stamped on standard output, then the
// process leaves.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class Stamp : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] {
                timespec time = {};
                clock_gettime(CLOCK_MONOTONIC, &time);
                std::printf("painted %lld\n",
                            static_cast<long long>(time.tv_sec) * 1000000000 + time.tv_nsec);
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const QApplication app(argc, argv);
    QDialog dialog;
    if (argc < 2 || qstrcmp(argv[1], "--empty") != 0) {
        auto *form = new QFormLayout;
        auto *password = new QLineEdit;
        password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Nome utente:"), new QLineEdit);
        form->addRow(QStringLiteral("Password:"), password);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(new QPushButton(QStringLiteral("OK")));
        buttons->addWidget(new QPushButton(QStringLiteral("Annulla")));
        auto *layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(buttons);
    }
    Stamp stamp;
    dialog.installEventFilter(&stamp);
    dialog.exec();
    return 1;
}
