#pragma once

#include <QString>
#include <QStringList>

// Opening the file costs more than a save: a new handle reads the schema again, and its first
// write to the log also syncs the folder (about 4 ms of a 10 ms save). So a connection that is
// let go is kept open for the next Connection of the same thread, as long as another
// Connection of that thread still lives. Kept connections are never shared: two live
// Connections always have two handles, so one screen's transaction is never another's, and the
// program keeps the file open no longer than before (a restore or import still finds it free
// once every screen is closed). A kept handle is taken again only when a fresh open would do no
// more: the same file (path, device and inode: a file put in its place by a restore or an
// import is opened afresh), checked at its present stamp, not found damaged, still writable.
// On a server a session is kept the same way (opening one costs a session and the check of the
// tables): taken again while the address in use is still its own and the server still answers.
// A desk keeps its sessions for the program's life, even with no screen open: nothing on the
// server waits for them (an idle session holds no lock), and a screen's save on a new session
// costs far more than the save itself. A session the server ended is opened again.
//
// One per thread; Connection takes a kept one when it opens and gives it back when it goes.
// Private to db/.
class KeptConnections
{
public:
    KeptConnections() = default;
    KeptConnections(const KeptConnections &) = delete;
    KeptConnections &operator=(const KeptConnections &) = delete;
    ~KeptConnections();

    // The calling thread's kept connections.
    static KeptConnections &ofThisThread();

    // The name of a kept connection ready for use, or an empty text.
    QString take();
    void giveBack(const QString &name);
    void closeAll();

private:
    // Enough for a screen's save beside the screen's own connection, and a look-up or two.
    static constexpr qsizetype MaxIdle = 2;

    // The main thread's sessions kept with no screen open are closed with the application,
    // while the database drivers are still there.
    static void closeWhenTheProgramEnds();

    // Open for writing, with no transaction and no statement under way.
    static bool idle(const QString &name);
    static bool reusable(const QString &name);

    QStringList m_idle;
    int m_live = 0;
};
