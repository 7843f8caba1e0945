#pragma once

class QLineEdit;

// A surname box that starts a client search shows the surname in its storage form (apostrophes
// written as underscores) while the search runs, and with apostrophes afterwards.
namespace SurnameBox {

// The box shows its surname with apostrophes.
void showTyped(QLineEdit *box);

// From construction the box shows the storage form; when this goes away, the typed form again,
// unless the screen chose to keep the storage form.
class StorageForm
{
public:
    explicit StorageForm(QLineEdit *box);
    ~StorageForm();
    StorageForm(const StorageForm &) = delete;
    StorageForm &operator=(const StorageForm &) = delete;

    // Shows the typed form now.
    void restore();
    // The box keeps the storage form.
    void keep() { m_box = nullptr; }

private:
    QLineEdit *m_box;
};

} // namespace SurnameBox
