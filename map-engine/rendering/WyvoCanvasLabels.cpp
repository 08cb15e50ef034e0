// The canvas's labels: adding map labels, the label lists of the shown floor, and the visible-label
// pass that decides, with fixed-size labels, which label texts are shown.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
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

// From a view's bounds coordinates to its superview's.
cg::AffineTransform toSuperview(const ui::View& view) {
    const cg::Rect b = view.bounds();
    const cg::Point a = view.anchorPoint(), position = view.center();
    return cg::AffineTransform::concat(
        cg::AffineTransform::concat(cg::AffineTransform::makeTranslation(-(b.origin.x + a.x * b.size.width),
                                                                         -(b.origin.y + a.y * b.size.height)),
                                    view.transform()),
        cg::AffineTransform::makeTranslation(position.x, position.y));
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
    // `extent` holds every box that will be added or asked about; `typical` is a usual box size.
    AdmittedBoxIndex(const cg::Rect& extent, cg::Size typical, std::size_t expected) : origin_(extent.origin) {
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
                if (item.alive && item.label != label && item.box.intersects(box)) return true;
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

void fade(WyvoLabel& label, bool hide) {
    ui::Label* text = label.textLabel.get();
    ui::ViewTransition::transitionWithView(label.shared_from_this(), WyvoCanvas::kLabelFadeDuration,
                                           ui::TransitionKind::crossDissolve, [text, hide] {
                                               if (text) text->setHidden(hide);
                                           });
}

// How many views ahead a loop over label views asks for their memory.
constexpr std::size_t kPrefetchAhead = 8;

void prefetchView(const ui::View* view) {
    __builtin_prefetch(view);
    __builtin_prefetch(reinterpret_cast<const char*>(view) + 64);
}

// The view's layer, once the view itself has arrived.
void prefetchLayerOf(const ui::View* view) {
    const ca::Layer* layer = view->layer().get();
    __builtin_prefetch(layer);
    __builtin_prefetch(reinterpret_cast<const char*>(layer) + 64);
    if (const auto* label = dynamic_cast<const WyvoLabel*>(view); label && label->textLabel)
        __builtin_prefetch(label->textLabel.get());
}

// Label ids to a number, without a node per entry (open addressing; ids are never removed).
class IdSlots {
  public:
    explicit IdSlots(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
    }
    std::size_t* find(long long id) {
        for (std::size_t i = hash(id);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.id == id) return &s.value;
        }
    }
    // False when the id is there already (its number unchanged).
    bool insert(long long id, std::size_t value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = hash(id);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {id, value, true};
                ++count_;
                return true;
            }
            if (s.id == id) return false;
        }
    }

  private:
    struct Slot {
        long long id = 0;
        std::size_t value = 0;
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
            if (s.used) insert(s.id, s.value);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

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

    // Each label is read once: its centre (in its layer, map pixels) and its text box on the canvas,
    // through one conversion per layer.
    struct Candidate {
        WyvoLabel* label;
        VisibleTextLabelKey key;
        cg::Rect box;      // text box on the canvas
        double order = 0;  // sort key: minus the text length (longest first) or the distance (nearest first)
    };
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
    // The label's centre in its layer, and its text box on the canvas.
    auto measure = [](const WyvoLabel& label, const cg::AffineTransform& layerToCanvas, cg::Rect& box) {
        const cg::AffineTransform toLayer = toSuperview(label);
        const cg::Rect b = label.bounds();
        box = label.textLabel ? cg::AffineTransform::concat(toLayer, layerToCanvas).apply(label.textLabel->frame())
                              : cg::Rect::zero();
        return toLayer.apply(cg::Point{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    };
    // c, the middle of what is on screen, in the unit layer's space (map pixels).
    const cg::Point middle{unitLayer.visible.midX(), unitLayer.visible.midY()};

    std::lock_guard lock(visibleTextLabelsMutex_);
    VisibleTextLabels& admitted = visibleTextLabels_;
    // Compared unsigned: a negative limit puts no bound on admissions.
    const auto limit = static_cast<std::size_t>(static_cast<long long>(visibleLabelLimit_));

    // Map text labels: the first instance of each label on screen is a candidate; the others off screen
    // lose their text at once.
    std::vector<Candidate> textCandidates;
    if (textLayer.layer) {
        const auto& views = textLayer.layer->subviews();
        IdSlots seen(views.size());
        for (const auto& view : views) {
            auto* label = dynamic_cast<WyvoLabel*>(view.get());
            if (!label) continue;
            cg::Rect box;
            const cg::Point centre = measure(*label, textLayer.toCanvas, box);
            if (textLayer.visible.contains(centre)) {
                if (!seen.insert(label->id, 0)) continue;
                const double length =
                    label->textLabel ? static_cast<double>(utf16Length(label->textLabel->text())) : 0.0;
                textCandidates.push_back({label, {label->isUnitLabel, label->id}, box, -length});
            } else {
                if (label->textLabel) label->textLabel->setHidden(true);
                admitted.erase({label->isUnitLabel, label->id});
            }
        }
    }
    // Unit labels: a later label of the same id stands in for an earlier one. Those off screen lose their
    // text once the map labels are placed.
    std::vector<Candidate> unitCandidates;
    std::vector<WyvoLabel*> unitsOffScreen;
    if (unitLayer.layer) {
        const auto& views = unitLayer.layer->subviews();
        unitCandidates.reserve(views.size());
        IdSlots slot(views.size());
        bool replaced = false;
        for (std::size_t i = 0; i < views.size(); ++i) {
            // The views are separate objects far apart in memory: ask for the next ones early.
            if (i + kPrefetchAhead < views.size()) prefetchView(views[i + kPrefetchAhead].get());
            if (i + kPrefetchAhead / 2 < views.size()) prefetchLayerOf(views[i + kPrefetchAhead / 2].get());
            const auto& view = views[i];
            auto* label = dynamic_cast<WyvoLabel*>(view.get());
            if (!label) continue;
            cg::Rect box;
            const cg::Point centre = measure(*label, unitLayer.toCanvas, box);
            if (!unitLayer.visible.contains(centre)) {
                unitsOffScreen.push_back(label);
                continue;
            }
            if (std::size_t* earlier = slot.find(label->id)) {
                unitCandidates[*earlier].label = nullptr;
                *earlier = unitCandidates.size();
                replaced = true;
            } else {
                slot.insert(label->id, unitCandidates.size());
            }
            const float distance = static_cast<float>(std::hypot(centre.x - middle.x, centre.y - middle.y));
            unitCandidates.push_back({label, {label->isUnitLabel, label->id}, box, distance});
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
    std::vector<std::pair<const WyvoLabel*, cg::Rect>> earlier;
    earlier.reserve(admitted.size());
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
    AdmittedBoxIndex index(extent, typical, boxes);
    for (const auto& [label, box] : earlier) index.add(label, box, true);
    const bool hadEntries = !admitted.empty();

    auto unadmit = [&](const VisibleTextLabelKey& key) {
        const auto it = admitted.find(key);
        if (it == admitted.end()) return;
        index.remove(it->second.get());
        admitted.erase(it);
    };
    auto place = [&](std::vector<Candidate>& candidates) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i + kPrefetchAhead < candidates.size()) prefetchView(candidates[i + kPrefetchAhead].label);
            const Candidate& c = candidates[i];
            WyvoLabel& label = *c.label;
            const VisibleTextLabelKey& key = c.key;
            if (index.collides(&label, c.box)) {
                fade(label, true);
                if (hadEntries) unadmit(key);
            } else if (admitted.size() < limit) {
                if (hadEntries) {
                    const auto it = admitted.find(key);
                    if (it != admitted.end() && it->second.get() == &label) continue;
                    if (it != admitted.end()) index.remove(it->second.get());
                }
                admitted[key] = std::static_pointer_cast<WyvoLabel>(label.shared_from_this());
                index.add(&label, c.box, false);
            }
        }
    };
    place(textCandidates);

    for (WyvoLabel* label : unitsOffScreen) {
        if (label->textLabel) label->textLabel->setHidden(true);
        unadmit({label->isUnitLabel, label->id});
    }
    place(unitCandidates);

    for (const auto& [key, label] : admitted)
        if (label && label->textLabel && label->textLabel->isHidden()) fade(*label, false);
}

}  // namespace wyvo
