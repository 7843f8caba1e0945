/*
 * Converts a surname box's text in place; the guard's destructor converts it back unless keep() or
 * restore() has cleared the pointer first.
 */
#include "ui/SurnameBox.h"

#include "core/Surname.h"

#include <QLineEdit>

namespace SurnameBox {

void showTyped(QLineEdit *box)
{
    box->setText(Surname::fromStorage(box->text()));
}

StorageForm::StorageForm(QLineEdit *box) : m_box(box)
{
    m_box->setText(Surname::toStorage(m_box->text()));
}

StorageForm::~StorageForm()
{
    restore();
}

void StorageForm::restore()
{
    if (m_box)
        showTyped(m_box);
    m_box = nullptr;
}

} // namespace SurnameBox
