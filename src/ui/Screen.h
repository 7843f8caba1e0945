#pragma once

#include <QWidget>

// A screen of the program: a top-level window of its own, deleted when closed, so that the next
// opening starts afresh.
class Screen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    Screen(const QString &name, const QString &title);

    // Whether the screen asks before dropping typed data and holds some not saved yet: text
    // typed or pasted into a box, an entry chosen in a list, a box ticked by the user.
    bool hasUnsavedInput() const;
    // Closes every open screen. With `ask`, when some hold unsaved data, asks once first,
    // naming them ("Dati non salvati nella finestra "Richiami". Uscire senza salvare?"), and
    // closes nothing when the user says No; true when all closed.
    static bool closeAll(bool ask);

    template <typename T> T *control(const QString &name) const
    {
        T *found = findChild<T *>(name);
        Q_ASSERT_X(found, "Screen::control", qPrintable(name));
        return found;
    }

protected:
    // For a screen where data is typed to be saved: closing it (Esc, "Esci", the window's
    // button) with typed data not saved asks "Uscire senza salvare?"; a screen without changes
    // closes at once.
    void askBeforeDroppingInput() { m_asks = true; }
    // What the screen shows now is saved: closing it asks nothing until the user types again.
    void inputSaved();
    void closeEvent(QCloseEvent *event) override;

private:
    class Habits;
    // A screen that does not follow its saves itself, but has a "Salva" button: a click on it
    // that shows no error and meets no "No" saved what the screen shows.
    void followSaveButtons();
    bool m_asks = false;
};
