// Lays toolbar buttons out in rows, left to right, starting a new row where
// the next button would pass the right edge: a floating toolbar made narrower
// wraps its buttons onto more rows. A separator at the start of a row is left
// out (the row break separates), elsewhere it keeps its width.
#pragma once

#include <QLayout>
#include <QList>

class ButtonFlowLayout : public QLayout {
public:
    explicit ButtonFlowLayout(QWidget* parent = nullptr);
    ~ButtonFlowLayout() override;

    // A separator: skipped at the start of a row.
    void AddSeparator(QWidget* separator);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One row of every button.
    QSize sizeHint() const override;
    // The widest button: every row holds at least one.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // How many rows the buttons take at `width`.
    int RowsAt(int width) const;

private:
    struct Placed {
        int rows = 0;
        int height = 0;
    };
    // Places the items inside `rect`; moves them only when `apply` is set.
    Placed Place(const QRect& rect, bool apply) const;
    bool IsSeparator(const QLayoutItem* item) const;

    QList<QLayoutItem*> m_items;
    QList<QWidget*> m_separators;
};
