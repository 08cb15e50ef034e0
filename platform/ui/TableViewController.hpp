#pragma once
// A table of rows in sections, each row a cell 44 points high, filled by a data source and told of picks
// through a delegate (both held weakly). Cells are registered by reuse identifier and dequeued by it.
// A table view controller is a controller whose root view is a table with itself as data source and
// delegate. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    static IndexPath forRow(int row, int section) { return {section, row}; }
    bool operator==(const IndexPath&) const = default;
};

class TableView;

class TableViewCell : public View {
  public:
    TableViewCell();
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The cell's text label (filling the cell, inset by 16 points on the left and right).
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // Called before a cell is handed out again; clears the text.
    virtual void prepareForReuse();
    void layoutSubviews() override;

  private:
    friend class TableView;
    std::string reuseIdentifier_;
    std::shared_ptr<Label> textLabel_ = std::make_shared<Label>();
};

using TableViewCellRef = std::shared_ptr<TableViewCell>;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual TableViewCellRef cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
};

class TableView : public View {
  public:
    static constexpr double kRowHeight = 44;

    TableView() = default;
    explicit TableView(const cg::Rect& frame) : View(frame) {}

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) { delegate_ = delegate; }

    // Registers a cell type (made by the factory) for the identifier, replacing an earlier one.
    void registerCell(const std::string& identifier, std::function<TableViewCellRef()> factory);
    template <class Cell = TableViewCell>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return std::make_shared<Cell>(); });
    }
    // A cell for the identifier: a reused one or a new one. An identifier never registered logs one line
    // and gives a plain cell.
    TableViewCellRef dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    // Asks the data source again and lays out the rows that fit the bounds.
    void reloadData();
    // The cells shown, top to bottom, and the cell shown for an index path (null when not shown).
    const std::vector<TableViewCellRef>& visibleCells() const { return visibleCells_; }
    TableViewCellRef cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // How often reloadData ran.
    int reloadCount() const { return reloadCount_; }

    void layoutSubviews() override;

  private:
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::map<std::string, std::function<TableViewCellRef()>> factories_;
    std::map<std::string, std::vector<TableViewCellRef>> reusable_;
    std::vector<TableViewCellRef> visibleCells_;
    std::vector<IndexPath> visiblePaths_;
    int reloadCount_ = 0;
};

using TableViewRef = std::shared_ptr<TableView>;

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    explicit TableViewController(std::optional<std::string> nibName = std::nullopt,
                                 std::optional<std::string> nibBundle = std::nullopt)
        : ViewController(std::move(nibName), std::move(nibBundle)) {}

    // The root view as a table.
    std::shared_ptr<TableView> tableView();

    void loadView() override;
    int numberOfRowsInSection(TableView& /*tableView*/, int /*section*/) override { return 0; }
    TableViewCellRef cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
};

}  // namespace ui
