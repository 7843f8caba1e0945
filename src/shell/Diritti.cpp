/*
 * Shows the rights as a list with one row for each rule of Rights::table and one column for each
 * role. The table is only displayed: nothing here changes a right.
 */
#include "shell/Diritti.h"

#include "core/Rights.h"
#include "ui/Form.h"
#include "ui/ResultList.h"

#include <QPushButton>

#include <vector>

Diritti::Diritti() : Screen(QStringLiteral("Diritti"), QStringLiteral("Diritti dei ruoli"))
{
    Form::Builder form(this);
    auto *list = new ResultList(QStringLiteral("ListView1"));
    QList<ListColumn> columns{{QStringLiteral("Attività"), 6000}};
    for (const Role role : People::roles())
        columns.append({People::roleName(role), 1700});
    list->setColumns(columns);
    std::vector<QStringList> rows;
    for (const Rights::Rule &rule : Rights::table()) {
        // Headings and cells both walk People::roles() in the same order, which keeps each answer
        // under its role. With three roles a row holds four texts: the rule, then three answers.
        QStringList row{rule.what};
        for (const Role role : People::roles())
            row << (rule.roles.contains(role) ? QStringLiteral("Sì") : QStringLiteral("No"));
        rows.push_back(row);
    }
    // The list shows the last row given first: the table's order, read from the top.
    std::reverse(rows.begin(), rows.end());
    list->showRows(std::move(rows));
    form.add(list);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}
