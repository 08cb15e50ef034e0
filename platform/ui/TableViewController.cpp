/*
 * Implements cells, the table and its controller. reloadData returns every visible cell to a reuse
 * pool keyed by identifier, then asks the weak data source for sections and rows. It places one
 * 44-point cell per row from the top until the bounds height is filled, recording each cell with
 * its index path. dequeueReusableCell hands out pooled cells before making new ones from the
 * registered factory. Every layout pass reloads, and the controller builds a table that uses
 * itself as data source and delegate.
 */
#include "platform/ui/TableViewController.hpp"

#include <algorithm>

#include "platform/foundation/Log.hpp"
#include "platform/ui/Screen.hpp"

namespace ui {

// Cell -----------------------------------------------------------------------------------------------

TableViewCell::TableViewCell() {
    setBackgroundColor(Color::white());
    textLabel_->setFont(Font::systemFontOfSize(17));
    textLabel_->setUserInteractionEnabled(false);
}

void TableViewCell::prepareForReuse() {
    textLabel_->setText("");
}

void TableViewCell::layoutSubviews() {
    // Attaches the label whenever it is not already a subview of this cell.
    if (textLabel_->superview().get() != this) addSubview(textLabel_);
    const cg::Rect b = bounds();
    textLabel_->setFrame(cg::Rect::make(16, 0, std::max(0.0, b.size.width - 32), b.size.height));
}

// Table ----------------------------------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, std::function<TableViewCellRef()> factory) {
    factories_[identifier] = std::move(factory);
    // Pooled cells made by the earlier factory are dropped, so later dequeues use the new one.
    reusable_.erase(identifier);
}

TableViewCellRef TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& /*indexPath*/) {
    auto& pool = reusable_[identifier];
    // Reuse is last in, first out, and prepareForReuse clears the text before the cell is handed
    // out.
    if (!pool.empty()) {
        TableViewCellRef cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    TableViewCellRef cell;
    const auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
        ns::log("TableView: no cell is registered for the identifier \"" + identifier + "\"");
    } else if (factory->second) {
        cell = factory->second();
    }
    // An unregistered identifier, or a factory returning null, gives a plain cell. The identifier
    // is still stamped so reloadData pools the cell under that name.
    if (!cell) cell = std::make_shared<TableViewCell>();
    cell->reuseIdentifier_ = identifier;
    return cell;
}

int TableView::numberOfSections() {
    const auto source = dataSource();
    // Negative counts from the data source are clamped to 0.
    return source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
}

int TableView::numberOfRowsInSection(int section) {
    const auto source = dataSource();
    // Out-of-range sections have 0 rows. The section check asks the data source for its section
    // count on every call.
    if (!source || section < 0 || section >= numberOfSections()) return 0;
    return std::max(0, source->numberOfRowsInSection(*this, section));
}

void TableView::reloadData() {
    ++reloadCount_;
    // Every cell shown before is pooled under its identifier. Cells the data source built without
    // dequeueing have an empty identifier and pool under it.
    for (const auto& cell : visibleCells_) {
        cell->removeFromSuperview();
        reusable_[cell->reuseIdentifier()].push_back(cell);
    }
    visibleCells_.clear();
    visiblePaths_.clear();
    const auto source = dataSource();
    if (!source) return;
    const cg::Rect b = bounds();
    double y = 0;
    const int sections = numberOfSections();
    for (int s = 0; s < sections; ++s) {
        const int rows = numberOfRowsInSection(s);
        for (int r = 0; r < rows; ++r) {
            // Stops at the first row whose top is at or past the bottom. Bounds 100 high get rows
            // at 0, 44 and 88 (the last cut off), so 3 cells.
            if (y >= b.size.height) return;
            const IndexPath path{s, r};
            TableViewCellRef cell = source->cellForRowAtIndexPath(*this, path);
            if (!cell) cell = std::make_shared<TableViewCell>();
            cell->setFrame(cg::Rect::make(0, y, b.size.width, kRowHeight));
            addSubview(cell);
            // Immediate layout attaches and sizes the cell's label.
            cell->layoutIfNeeded();
            visibleCells_.push_back(cell);
            visiblePaths_.push_back(path);
            y += kRowHeight;
        }
    }
}

TableViewCellRef TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    for (std::size_t i = 0; i < visiblePaths_.size(); ++i)
        if (visiblePaths_[i] == indexPath) return visibleCells_[i];
    return nullptr;
}

void TableView::layoutSubviews() {
    // Each layout pass reloads completely, so reloadCount grows with layouts as well.
    reloadData();
}

// Controller -----------------------------------------------------------------------------------------

std::shared_ptr<TableView> TableViewController::tableView() {
    // Null when the root view is not a TableView.
    return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(Screen::main().bounds());
    table->setBackgroundColor(Color::white());
    // shared_from_this needs this controller to be owned by a shared_ptr already. The table holds
    // it only weakly.
    const auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    setView(table);
}

TableViewCellRef TableViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    // Uses the identifier "Cell", so without a registration for it each row logs once and gets a
    // plain cell.
    return tableView.dequeueReusableCell("Cell", indexPath);
}

}  // namespace ui
