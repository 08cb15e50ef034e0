// The canvas's labels: adding map labels, the label lists of the shown floor, and the visible-label
// pass that decides, with fixed-size labels, which label texts are shown.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "map-engine/rendering/WyvoLabelPassMath.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/ui/Label.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace wyvo {

namespace {

MapLayerRef labelLayer(const WyvoBaseLayerRef& map, std::string_view name) {
    MapLayerRef layer = map->getLayerWithName(name);
    if (!layer) {
        layer = map->generateNewMapLayerWithName(std::string(name));
        map->addNewMapLayer(layer);
    }
    return layer;
}

std::vector<WyvoLabelRef> labelsOf(const WyvoBaseLayerRef& map, std::string_view name) {
    std::vector<WyvoLabelRef> labels;
    const auto layer = map ? map->getLayerWithName(name) : nullptr;
    if (!layer) return labels;
    labels.reserve(layer->subviews().size());
    for (const auto& subview : layer->subviews())
        if (auto label = std::dynamic_pointer_cast<WyvoLabel>(subview)) labels.push_back(std::move(label));
    return labels;
}

// From a view's coordinates to another's, as one transform (the platform's conversion of three points).
cg::AffineTransform conversion(const ui::View& from, const ui::View* to) {
    const cg::Point o = from.convertPointToView({0, 0}, to);
    const cg::Point x = from.convertPointToView({1, 0}, to);
    const cg::Point y = from.convertPointToView({0, 1}, to);
    return cg::AffineTransform::make(x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y);
}

// Length of a UTF-8 text in UTF-16 units.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;       // four-byte sequences are surrogate pairs
    }
    return units;
}

bool hasArea(const cg::Rect& r) {
    return r.size.width > 0 && r.size.height > 0 && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
           std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

// The text boxes of the admitted labels, in a grid of cells so that a box meets only the boxes of its
// own cells. A box lies in every cell it touches; boxes of labels that leave are marked gone. Answers
// are those of testing every admitted box in turn.
class AdmittedBoxIndex {
  public:
    // Empties the index (keeping its memory for the next pass). `extent` holds every box that will be
    // added or asked about; `typical` is a usual box size.
    void reset(const cg::Rect& extent, cg::Size typical, std::size_t expected) {
        origin_ = extent.origin;
        nodes_.clear();
        items_.clear();
        itemOf_.clear();
        double cw = std::max(typical.width * 2, 1.0), ch = std::max(typical.height * 2, 1.0);
        const double limit = static_cast<double>(std::max<std::size_t>(expected, 16) * 4);
        auto count = [&] {
            return std::ceil(extent.size.width / cw + 1) * std::ceil(extent.size.height / ch + 1);
        };
        while (count() > limit) {
            cw *= 1.5;
            ch *= 1.5;
        }
        cellWidth_ = cw;
        cellHeight_ = ch;
        columns_ = static_cast<int>(std::ceil(extent.size.width / cw)) + 1;
        rows_ = static_cast<int>(std::ceil(extent.size.height / ch)) + 1;
        heads_.assign(static_cast<std::size_t>(columns_) * rows_, kNone);
    }

    // `removable`: the box may be asked to leave (remove) later.
    void add(const WyvoLabel* label, const cg::Rect& box, bool removable) {
        if (!hasArea(box)) return;
        const auto item = static_cast<std::uint32_t>(items_.size());
        items_.push_back({box, label, true});
        if (removable) itemOf_[label] = item;
        forCells(box, [&](std::size_t cell) {
            nodes_.push_back({item, heads_[cell]});
            heads_[cell] = static_cast<std::uint32_t>(nodes_.size() - 1);
            return false;
        });
    }

    void remove(const WyvoLabel* label) {
        const auto it = itemOf_.find(label);
        if (it == itemOf_.end()) return;
        items_[it->second].alive = false;
        itemOf_.erase(it);
    }

    // Whether the box overlaps the box of an admitted label other than `label`.
    bool collides(const WyvoLabel* label, const cg::Rect& box) const {
        if (!hasArea(box)) return false;
        return forCells(box, [&](std::size_t cell) {
            for (std::uint32_t n = heads_[cell]; n != kNone; n = nodes_[n].next) {
                const Item& item = items_[nodes_[n].item];
                if (item.alive && item.label != label && labelpass::overlaps(item.box, box)) return true;
            }
            return false;
        });
    }

  private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    struct Item {
        cg::Rect box;
        const WyvoLabel* label;
        bool alive;
    };
    struct Node {
        std::uint32_t item;
        std::uint32_t next;
    };

    int column(double x) const {
        return std::clamp(static_cast<int>(std::floor((x - origin_.x) / cellWidth_)), 0, columns_ - 1);
    }
    int row(double y) const {
        return std::clamp(static_cast<int>(std::floor((y - origin_.y) / cellHeight_)), 0, rows_ - 1);
    }
    // Calls `visit` for each cell the box touches until it answers true; gives that answer.
    template <typename Visit>
    bool forCells(const cg::Rect& box, Visit&& visit) const {
        const int c0 = column(box.origin.x), c1 = column(box.origin.x + box.size.width);
        const int r0 = row(box.origin.y), r1 = row(box.origin.y + box.size.height);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (visit(static_cast<std::size_t>(r) * columns_ + c)) return true;
        return false;
    }

    cg::Point origin_;
    double cellWidth_ = 1, cellHeight_ = 1;
    int columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t> heads_;
    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::unordered_map<const WyvoLabel*, std::uint32_t> itemOf_;
};

// A cross-dissolve of the label view that shows or hides its text view, given by the text view's layer
// (which holds the view's hidden flag): the pass reaches the layer without reading the view.
void fade(const ui::ViewRef& label, ca::Layer* textLayer, bool hide) {
    ui::ViewTransition::transitionWithView(label, WyvoCanvas::kLabelFadeDuration, ui::TransitionKind::crossDissolve,
                                           [textLayer, hide] {
                                               if (textLayer) textLayer->setHidden(hide);
                                           });
}

// How many items ahead a loop over the pass's own arrays asks for the memory it will read.
constexpr std::size_t kPrefetchAhead = 16;

// Labels are separate objects far apart in memory, most on pages of their own; a prefetch of such
// memory is often dropped, while reads go on. So the loops over labels work in blocks: a loop that
// only reads what the work will reach, for a whole block (the reads overlap), then the work on the
// block, whose memory is now near. A block's labels fit the caches and the address translations.
constexpr std::size_t kBlock = 128;

// Keeps a sum of values read, so that the reads made for it are not left out.
void keepReads(std::uintptr_t sum) {
    asm volatile("" : : "r"(sum));
}

void prefetchRange(const void* start, std::size_t bytes) {
    const char* from = static_cast<const char*>(start);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(from + at);
    __builtin_prefetch(from + bytes - 1);
}

// The label behind a subview; a plain label without the search of a dynamic_cast.
WyvoLabel* asLabel(ui::View* view) {
    if (!view) return nullptr;
    if (typeid(*view) == typeid(WyvoLabel)) return static_cast<WyvoLabel*>(view);
    return dynamic_cast<WyvoLabel*>(view);
}

// Whether the label has a name for the pass to show or hide: a text view, in a label that was not
// emptied. A logo (no text view) and a label emptied when its unit's label was made anew are no
// candidates: they take no place of the limit and no part in the collisions.
bool showsName(const WyvoLabel* label) {
    return label && label->textLabel && !label->isEmptied();
}

// A label the pass may admit.
struct Candidate {
    const ui::ViewRef* view;  // the label, as its layer holds it
    WyvoLabel* label;
    ca::Layer* textLayer;  // the layer of its text view (null: no text view)
    WyvoCanvas::VisibleTextLabelKey key;
    cg::Rect box;         // text box on the canvas
    std::uint32_t order;  // sort key: longest text first, or nearest first
};

// What a fade of the candidate reaches: the reference counts of its label and the hidden flag of its
// text.
std::uintptr_t readForFade(const Candidate& c) {
    return static_cast<std::uintptr_t>(c.view->use_count()) + (c.textLayer && c.textLayer->isHidden());
}

// Calls `work` on each candidate of the list in order, block by block, each block read first.
template <typename Work>
void inBlocks(const std::vector<const Candidate*>& candidates, Work&& work) {
    std::uintptr_t sum = 0;
    for (std::size_t start = 0; start < candidates.size(); start += kBlock) {
        const std::size_t end = std::min(candidates.size(), start + kBlock);
        for (std::size_t k = start; k < end; ++k) sum += readForFade(*candidates[k]);
        for (std::size_t k = start; k < end; ++k) work(*candidates[k]);
    }
    keepReads(sum);
}

// Sort keys: the longer the text, the smaller its key.
std::uint32_t lengthKey(std::size_t length) {
    return std::numeric_limits<std::uint32_t>::max() -
           static_cast<std::uint32_t>(std::min<std::size_t>(length, std::numeric_limits<std::uint32_t>::max()));
}
// A distance (never negative) by its bits, which order as the numbers do.
std::uint32_t distanceKey(float distance) {
    return std::bit_cast<std::uint32_t>(distance);
}

// The positions of the candidates in the order of their keys, equal keys in candidate order: a radix
// sort of the key and position in one number, eleven bits at a time.
struct SortBuffers {
    std::vector<std::uint64_t> items, scratch;
    std::vector<std::uint32_t> positions;
};
const std::vector<std::uint32_t>& sortedPositions(const std::vector<Candidate>& candidates, SortBuffers& buffers) {
    const std::size_t n = candidates.size();
    std::vector<std::uint64_t>& items = buffers.items;
    std::vector<std::uint64_t>& scratch = buffers.scratch;
    items.resize(n);
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) items[i] = (std::uint64_t{candidates[i].order} << 32) | i;
    for (unsigned shift = 32; shift < 64; shift += 11) {
        std::array<std::uint32_t, 2048> start{};
        for (const std::uint64_t item : items) ++start[(item >> shift) & 2047];
        if (start[(items.empty() ? 0 : items.front() >> shift) & 2047] == n) continue;  // one digit: in order
        std::uint32_t sum = 0;
        for (std::uint32_t& s : start) sum += std::exchange(s, sum);
        for (const std::uint64_t item : items) scratch[start[(item >> shift) & 2047]++] = item;
        items.swap(scratch);
    }
    std::vector<std::uint32_t>& positions = buffers.positions;
    positions.resize(n);
    for (std::size_t i = 0; i < n; ++i) positions[i] = static_cast<std::uint32_t>(items[i]);
    return positions;
}

// Label ids to a number, without a node per entry (open addressing; ids are never removed).
class IdSlots {
  public:
    // Empties the table (keeping its memory for the next pass).
    void reset(std::size_t expected) {
        count_ = 0;
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
    }
    void prefetch(long long id) const { __builtin_prefetch(&slots_[hash(id)]); }
    // The number of the id when it is there already; otherwise enters it with `value` and gives null.
    std::uint32_t* findOrInsert(long long id, std::uint32_t value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = hash(id);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {id, value, true};
                ++count_;
                return nullptr;
            }
            if (s.id == id) return &s.value;
        }
    }

  private:
    struct Slot {
        long long id = 0;
        std::uint32_t value = 0;
        bool used = false;
    };
    std::size_t hash(long long id) const {
        return static_cast<std::size_t>((static_cast<unsigned long long>(id) * 0x9E3779B97F4A7C15ull) >> 17) & mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.used) findOrInsert(s.id, s.value);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

// What the pass works in, kept from one pass to the next so that a pass over thousands of labels does
// not allocate it again.
struct WyvoCanvas::LabelPassScratch {
    std::vector<Candidate> textCandidates, unitCandidates;
    std::vector<WyvoLabel*> unitsOffScreen, labels;
    std::vector<std::pair<const WyvoLabel*, cg::Rect>> earlier;
    std::vector<const Candidate*> fresh, faded;
    std::vector<std::pair<WyvoCanvas::VisibleTextLabelKey, const Candidate*>> keyed;
    SortBuffers sort;
    IdSlots ids;
    AdmittedBoxIndex index;
};

// Adding map labels --------------------------------------------------------------------------------------

void WyvoCanvas::addMapLabel(const std::shared_ptr<WyvoLabel>& label) {
    if (!label || !currentMap_) return;
    const WyvoBaseLayerRef map = currentMap_;
    const MapLayerRef textLayer = labelLayer(map, kMapTextLabelLayerName);
    const MapLayerRef imageLayer = labelLayer(map, kMapImageLabelLayerName);
    const std::weak_ptr<WyvoCanvas> weakSelf = std::static_pointer_cast<WyvoCanvas>(shared_from_this());

    auto turn = [](WyvoLabel& l) {
        // Whole degrees: 45.7 turns by 45.
        if (l.rotation && std::isfinite(*l.rotation))
            l.setTransform(cg::AffineTransform::makeRotation(std::trunc(std::fmod(*l.rotation, 360.0)) *
                                                             std::numbers::pi / 180));
    };

    if (label->svg || label->uri) {
        label->loadWebLabel([label, imageLayer, weakSelf, turn](bool) {
            turn(*label);
            ns::MainQueue::async([label, imageLayer, weakSelf] {
                imageLayer->addSubview(label);
                if (auto self = weakSelf.lock()) {
                    self->handleMapLabelScale(label->webLabel);
                    self->handleMapLabelRotation(label);
                }
            });
            if (!label->isUnitLabel)
                label->setHidden(WyvoRenderingKitGlobalStates::sharedInstance().hideMapImageLabels());
        });
        return;
    }
    label->loadTextLabel();
    turn(*label);
    ns::MainQueue::async([label, textLayer, weakSelf] {
        textLayer->addSubview(label);
        if (auto self = weakSelf.lock()) {
            self->handleMapLabelScale(label->textLabel);
            self->handleMapLabelRotation(label);
        }
    });
    if (!label->isUnitLabel) label->setHidden(WyvoRenderingKitGlobalStates::sharedInstance().hideMapTextLabels());
}

std::vector<std::shared_ptr<WyvoLabel>> WyvoCanvas::getUnitLabelsArrayOnFloor() const {
    return labelsOf(currentMap_, kUnitLabelsLayerName);
}

std::vector<std::shared_ptr<WyvoLabel>> WyvoCanvas::getMapTextLabelsArrayOnFloor() const {
    return labelsOf(currentMap_, kMapTextLabelLayerName);
}

std::vector<std::shared_ptr<WyvoLabel>> WyvoCanvas::getMapImageLabelsArrayOnFloor() const {
    return labelsOf(currentMap_, kMapImageLabelLayerName);
}

// Collisions ------------------------------------------------------------------------------------------

cg::Rect WyvoCanvas::textBoxOnCanvas(const WyvoLabel& label) const {
    if (!label.textLabel) return cg::Rect::zero();
    return label.convertRectToView(label.textLabel->frame(), this);
}

bool WyvoCanvas::doesLabel(const std::shared_ptr<WyvoLabel>& label, const VisibleTextLabels& labels) const {
    if (!label) return false;
    const cg::Rect box = textBoxOnCanvas(*label);
    for (const auto& [key, other] : labels) {
        if (!other || other == label) continue;
        if (textBoxOnCanvas(*other).intersects(box)) return true;
    }
    return false;
}

// The visible-label pass -------------------------------------------------------------------------------

void WyvoCanvas::gatherVisibleLabels() {
    const double now = ns::RunLoop::main().now();
    if (lastLabelChange_ && now - *lastLabelChange_ < 0.1) return;
    if (!currentMap_ || !baseView_) return;

    // Each label is read once, from the placement it keeps: its centre (in its layer, map pixels) and
    // its text box on the canvas, through one conversion per layer.
    struct LayerView {
        MapLayerRef layer;
        cg::AffineTransform toCanvas;
        cg::Rect visible;
    };
    const cg::Rect canvasBounds = bounds();
    auto layerView = [&](std::string_view name) {
        LayerView lv;
        lv.layer = currentMap_->getLayerWithName(name);
        if (!lv.layer) return lv;
        lv.toCanvas = conversion(*lv.layer, this);
        lv.visible = convertRectToView(canvasBounds, lv.layer.get());
        return lv;
    };
    const LayerView textLayer = layerView(kMapTextLabelLayerName);
    const LayerView unitLayer = layerView(kUnitLabelsLayerName);
    // The label's placement, and its text box on the canvas.
    auto measure = [](WyvoLabel& label, const cg::AffineTransform& layerToCanvas,
                      cg::Rect& box) -> const WyvoLabel::Placement& {
        const WyvoLabel::Placement& p = label.placement();
        box = p.text ? labelpass::boxUnder(labelpass::concat(p.toSuperview, layerToCanvas), p.textFrame)
                     : cg::Rect::zero();
        return p;
    };
    // c, the middle of what is on screen, in the unit layer's space (map pixels).
    const cg::Point middle{unitLayer.visible.midX(), unitLayer.visible.midY()};

    std::lock_guard lock(visibleTextLabelsMutex_);
    VisibleTextLabels& admitted = visibleTextLabels_;
    if (!labelPassScratch_) labelPassScratch_ = std::make_shared<LabelPassScratch>();
    LabelPassScratch& scratch = *labelPassScratch_;
    // Compared unsigned: a negative limit puts no bound on admissions.
    const auto limit = static_cast<std::size_t>(static_cast<long long>(visibleLabelLimit_));

    // Map text labels: the first instance of each label on screen is a candidate; the others off screen
    // lose their text at once.
    std::vector<Candidate>& textCandidates = scratch.textCandidates;
    textCandidates.clear();
    if (textLayer.layer) {
        const auto& views = textLayer.layer->subviews();
        IdSlots& seen = scratch.ids;
        seen.reset(views.size());
        for (const auto& view : views) {
            WyvoLabel* label = asLabel(view.get());
            if (!showsName(label)) continue;
            cg::Rect box;
            const WyvoLabel::Placement& p = measure(*label, textLayer.toCanvas, box);
            if (labelpass::holds(textLayer.visible, p.centre)) {
                if (seen.findOrInsert(label->id, 0)) continue;
                const std::size_t length = p.text ? utf16Length(p.text->text()) : 0;
                textCandidates.push_back(
                    {&view, label, p.textLayer, {label->isUnitLabel, label->id}, box, lengthKey(length)});
            } else {
                if (label->textLabel) label->textLabel->setHidden(true);
                admitted.erase({label->isUnitLabel, label->id});
            }
        }
    }
    // Unit labels: a later label of the same id stands in for an earlier one. Those off screen lose their
    // text once the map labels are placed.
    std::vector<Candidate>& unitCandidates = scratch.unitCandidates;
    std::vector<WyvoLabel*>& unitsOffScreen = scratch.unitsOffScreen;
    unitCandidates.clear();
    unitsOffScreen.clear();
    if (unitLayer.layer) {
        const auto& views = unitLayer.layer->subviews();
        const std::size_t n = views.size();
        unitCandidates.reserve(n);
        // Block by block: the type tests, then the reads of the records, then the work.
        std::vector<WyvoLabel*>& labels = scratch.labels;
        labels.resize(n);
        std::uintptr_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i % kBlock == 0) {
                const std::size_t end = std::min(n, i + kBlock);
                for (std::size_t k = i; k < end; ++k) labels[k] = asLabel(views[k].get());
                for (std::size_t k = i; k < end; ++k)
                    if (labels[k]) sum += labels[k]->readPlacement();
            }
            const auto& view = views[i];
            WyvoLabel* label = labels[i];
            if (!showsName(label)) continue;
            cg::Rect box;
            const WyvoLabel::Placement& p = measure(*label, unitLayer.toCanvas, box);
            if (!labelpass::holds(unitLayer.visible, p.centre)) {
                unitsOffScreen.push_back(label);
                continue;
            }
            const float distance = labelpass::distance(middle, p.centre);
            unitCandidates.push_back(
                {&view, label, p.textLayer, {label->isUnitLabel, label->id}, box, distanceKey(distance)});
        }
        keepReads(sum);
        IdSlots& slot = scratch.ids;
        slot.reset(unitCandidates.size());
        bool replaced = false;
        for (std::size_t i = 0; i < unitCandidates.size(); ++i) {
            if (i + kPrefetchAhead < unitCandidates.size()) slot.prefetch(unitCandidates[i + kPrefetchAhead].key.second);
            if (std::uint32_t* earlier = slot.findOrInsert(unitCandidates[i].key.second, static_cast<std::uint32_t>(i))) {
                unitCandidates[*earlier].label = nullptr;
                *earlier = static_cast<std::uint32_t>(i);
                replaced = true;
            }
        }
        if (replaced) std::erase_if(unitCandidates, [](const Candidate& c) { return !c.label; });
    }

    // The index of admitted boxes, over every box the pass may meet.
    cg::Rect extent = cg::Rect::null();
    double widths = 0, heights = 0;
    std::size_t boxes = 0;
    auto cover = [&](const cg::Rect& box) {
        if (!hasArea(box)) return;
        extent = extent.isNull() ? box : extent.unionWith(box);
        widths += box.size.width;
        heights += box.size.height;
        ++boxes;
    };
    // An admitted label that no longer shows a name (emptied since, or its text view taken away) leaves
    // without a fade: it has nothing left to fade.
    std::erase_if(admitted, [](const auto& entry) { return entry.second && !showsName(entry.second.get()); });
    std::vector<std::pair<const WyvoLabel*, cg::Rect>>& earlier = scratch.earlier;
    earlier.clear();
    for (const auto& [key, label] : admitted) {
        if (!label) continue;
        const auto parent = label->superview();
        cg::Rect box;
        if (parent && parent == unitLayer.layer)
            measure(*label, unitLayer.toCanvas, box);
        else if (parent && parent == textLayer.layer)
            measure(*label, textLayer.toCanvas, box);
        else
            box = textBoxOnCanvas(*label);
        earlier.emplace_back(label.get(), box);
        cover(box);
    }
    for (const auto& c : textCandidates) cover(c.box);
    for (const auto& c : unitCandidates) cover(c.box);
    if (extent.isNull()) extent = cg::Rect::zero();
    const cg::Size typical = boxes ? cg::Size{widths / boxes, heights / boxes} : cg::Size{1, 1};
    AdmittedBoxIndex& index = scratch.index;
    index.reset(extent, typical, boxes);
    for (const auto& [label, box] : earlier) index.add(label, box, true);

    // With no label admitted before, the labels admitted now go into the dictionary at the end, in key
    // order: until then nothing reads the dictionary but the count, and no two of them share a key.
    const bool hadEntries = !admitted.empty();
    std::vector<const Candidate*>& fresh = scratch.fresh;
    fresh.clear();

    auto unadmit = [&](const VisibleTextLabelKey& key) {
        const auto it = admitted.find(key);
        if (it == admitted.end()) return;
        index.remove(it->second.get());
        admitted.erase(it);
    };
    std::vector<const Candidate*>& faded = scratch.faded;
    auto place = [&](const std::vector<Candidate>& candidates) {
        faded.clear();
        const std::vector<std::uint32_t>& order = sortedPositions(candidates, scratch.sort);
        const std::size_t n = order.size();
        for (std::size_t k = 0; k < n; ++k) {
            if (k + kPrefetchAhead < n) prefetchRange(&candidates[order[k + kPrefetchAhead]], sizeof(Candidate));
            const Candidate& c = candidates[order[k]];
            if (index.collides(c.label, c.box)) {
                faded.push_back(&c);
                if (hadEntries) unadmit(c.key);
            } else if (admitted.size() + fresh.size() < limit) {
                if (!hadEntries) {
                    fresh.push_back(&c);
                } else {
                    const auto it = admitted.find(c.key);
                    if (it != admitted.end() && it->second.get() == c.label) continue;
                    if (it != admitted.end()) index.remove(it->second.get());
                    admitted[c.key] = std::shared_ptr<WyvoLabel>(*c.view, c.label);
                }
                index.add(c.label, c.box, false);
            }
        }
        // The labels that collided fade out, in the order they were met.
        inBlocks(faded, [](const Candidate& c) { fade(*c.view, c.textLayer, true); });
    };
    place(textCandidates);

    for (WyvoLabel* label : unitsOffScreen) {
        if (label->textLabel) label->textLabel->setHidden(true);
        unadmit({label->isUnitLabel, label->id});
    }
    place(unitCandidates);

    // The admitted labels whose text is hidden fade in, in key order.
    if (!hadEntries) {
        // Sorted with the keys beside the pointers (no two share a key).
        auto& keyed = scratch.keyed;
        keyed.clear();
        for (const Candidate* c : fresh) keyed.emplace_back(c->key, c);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < fresh.size(); ++k) fresh[k] = keyed[k].second;
        inBlocks(fresh, [&](const Candidate& c) {
            admitted.emplace_hint(admitted.end(), c.key, std::shared_ptr<WyvoLabel>(*c.view, c.label));
            if (c.textLayer && c.textLayer->isHidden()) fade(*c.view, c.textLayer, false);
        });
        return;
    }
    for (const auto& [key, label] : admitted)
        if (label && label->textLabel && label->textLabel->isHidden())
            fade(label, label->textLabel->layer().get(), false);
}

}  // namespace wyvo
