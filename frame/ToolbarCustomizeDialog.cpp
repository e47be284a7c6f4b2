/*
 * Edits the toolbar in place: the dialog keeps no arrangement of its own, so the bar is the one
 * source both lists are filled from. An edit copies the bar's arrangement, changes the copy and
 * passes it to Apply, which sets it on the bar, refills the lists and puts the selection back. Row
 * n of the right-hand list is therefore entry n of the arrangement, and the handlers use the row
 * as an index into it. Command ids travel in the items' data, with 0 standing for a separator.
 */
#include "frame/ToolbarCustomizeDialog.h"

#include "frame/CoolToolBar.h"
#include "res/Commands.h"
#include "res/Images.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCommandRole = Qt::UserRole;

// The item belongs to no list yet; the addItem that receives it takes ownership.
QListWidgetItem* MakeItem(int id) {
    auto* item = new QListWidgetItem;
    item->setData(kCommandRole, id);
    if (id == 0) {
        item->setText(QStringLiteral("Разделитель"));
        return item;
    }
    // The button text is the tooltip part of the command's string, the image its strip image.
    const res::Command* command = res::FindCommand(id);
    // An id without a command still gets a row, with empty text, so that rows and arrangement
    // entries stay in step.
    item->setText(command ? command->tooltip.toString() : QString());
    item->setIcon(QIcon(res::ToolbarImage(res::ToolbarImageIndex(id))));
    return item;
}

// Gives -1 when there is no such row, because 0 is already the separator's id.
int CommandAt(const QListWidget* list, int row) {
    const QListWidgetItem* item = list->item(row);
    return item ? item->data(kCommandRole).toInt() : -1;
}

}  // namespace

CToolbarCustomizeDialog::CToolbarCustomizeDialog(CCoolToolBar& toolBar, QWidget* parent)
    : QDialog(parent),
      m_toolBar(toolBar),
      m_available(new QListWidget(this)),
      m_current(new QListWidget(this)),
      m_add(new QPushButton(QStringLiteral("&Добавить ->"), this)),
      m_remove(new QPushButton(QStringLiteral("<- &Удалить"), this)),
      m_up(new QPushButton(QStringLiteral("&Вверх"), this)),
      m_down(new QPushButton(QStringLiteral("Вни&з"), this)),
      m_reset(new QPushButton(QStringLiteral("&Сброс"), this)) {
    setObjectName(QStringLiteral("toolbarCustomizeDialog"));
    setWindowTitle(QStringLiteral("Настройка панели инструментов"));
    m_available->setIconSize(toolBar.iconSize());
    m_current->setIconSize(toolBar.iconSize());

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Имеющиеся кнопки:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Панель инструментов:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(m_reset);
    side->addStretch();
    side->addWidget(m_up);
    side->addWidget(m_down);
    grid->addLayout(side, 1, 3);
    grid->addWidget(close, 2, 0, 1, 4);

    // Closing has nothing to save or undo, since Apply has already changed the bar.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &CToolbarCustomizeDialog::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CToolbarCustomizeDialog::OnRemove);
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(+1); });
    connect(m_reset, &QPushButton::clicked, this, &CToolbarCustomizeDialog::OnReset);
    connect(m_available, &QListWidget::currentRowChanged, this, &CToolbarCustomizeDialog::UpdateButtons);
    connect(m_current, &QListWidget::currentRowChanged, this, &CToolbarCustomizeDialog::UpdateButtons);
    // The first press of a double click makes its row current, so these slots can read the current
    // row and need no item passed.
    connect(m_available, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDialog::OnAdd);
    connect(m_current, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDialog::OnRemove);
    Fill();
    // With a button selected, Add inserts in front of it. On an empty bar no row becomes current
    // and Add appends.
    m_current->setCurrentRow(0);
}

void CToolbarCustomizeDialog::Fill() {
    const std::vector<int>& onBar = m_toolBar.Arrangement();
    m_available->clear();
    m_available->addItem(MakeItem(0));
    for (int id : m_toolBar.CustomizationTable())
        if (std::find(onBar.begin(), onBar.end(), id) == onBar.end()) m_available->addItem(MakeItem(id));
    m_current->clear();
    for (int id : onBar) m_current->addItem(MakeItem(id));
    // Adding rows changes the count without changing the current row, so no signal would refresh
    // the buttons here.
    UpdateButtons();
}

void CToolbarCustomizeDialog::Apply(std::vector<int> buttons, int selectRow) {
    // Read before Fill, which clears the list and loses its current row.
    const int availableRow = m_available->currentRow();
    m_toolBar.SetArrangement(buttons);
    Fill();
    // The separator keeps this list from being empty, so the clamp ends on a real row; -1 becomes
    // 0.
    m_available->setCurrentRow(std::min(std::max(availableRow, 0), m_available->count() - 1));
    // Removing row 4 of 5 asks for row 4 of the 4 left and gets row 3. An emptied bar gives -1, no
    // selection.
    m_current->setCurrentRow(std::min(selectRow, m_current->count() - 1));
}

void CToolbarCustomizeDialog::UpdateButtons() {
    const int row = m_current->currentRow();
    const int count = m_current->count();
    m_add->setEnabled(m_available->currentRow() >= 0);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < count);
}

void CToolbarCustomizeDialog::OnAdd() {
    const int id = CommandAt(m_available, m_available->currentRow());
    if (id < 0) return;
    std::vector<int> buttons = m_toolBar.Arrangement();
    // A new button goes in front of the selected one, as the platform's dialog places it.
    const int row = m_current->currentRow() < 0 ? static_cast<int>(buttons.size()) : m_current->currentRow();
    buttons.insert(buttons.begin() + row, id);
    // The button that was selected moves down by one and stays selected, so adding A and then B in
    // front of X gives A, B, X.
    Apply(std::move(buttons), row + 1);
}

void CToolbarCustomizeDialog::OnRemove() {
    const int row = m_current->currentRow();
    std::vector<int> buttons = m_toolBar.Arrangement();
    if (row < 0 || row >= static_cast<int>(buttons.size())) return;
    buttons.erase(buttons.begin() + row);
    // The same row now holds the button that followed, so repeated Remove works its way along the
    // bar.
    Apply(std::move(buttons), row);
}

void CToolbarCustomizeDialog::OnMove(int delta) {
    const int row = m_current->currentRow();
    std::vector<int> buttons = m_toolBar.Arrangement();
    const int to = row + delta;
    // Both ends are checked: with no selection, row -1 moved by +1 would give 0, which looks like
    // a valid target.
    if (row < 0 || to < 0 || to >= static_cast<int>(buttons.size())) return;
    std::swap(buttons[static_cast<std::size_t>(row)], buttons[static_cast<std::size_t>(to)]);
    Apply(std::move(buttons), to);
}

void CToolbarCustomizeDialog::OnReset() {
    Apply(m_toolBar.DefaultArrangement(), 0);
}
