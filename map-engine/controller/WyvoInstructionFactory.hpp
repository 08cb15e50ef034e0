#pragma once
// Makes the steps of a route and gives turn and arrival steps the landmarks a walker sees there.
#include <memory>
#include <string>
#include <vector>

#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoDirection.hpp"
#include "map-engine/controller/WyvoInstruction.hpp"
#include "platform/foundation/Value.hpp"

namespace wyvo {

class WyvoNavigation;

// Landmark view cone used when the options leave a value out.
inline constexpr int kDefaultVisualLimit = 60;   // half-angle to each side of the gaze, degrees
inline constexpr int kDefaultVisualRange = 250;  // length of the cone, map pixels
inline constexpr const char kDefaultLayerOfInterest[] = "Units";

class WyvoInstructionFactory {
  public:
    // Options: "visualLimitRight", "visualLimitLeft", "visualRange" (numbers, truncated to whole
    // numbers), "layersOfInterest", "visualObstacles" (arrays of layer names; anything else is
    // ignored). The controller and the navigation object that runs the landmark search are passed
    // beside them; the navigation object is held weakly (it owns the factory).
    static std::shared_ptr<WyvoInstructionFactory> initWithOptions(const ns::Dict& options,
                                                                   WyvoControllerRef controller = nullptr,
                                                                   std::weak_ptr<WyvoNavigation> navKit = {});

    // A step of the direction, with its landmark view cone and landmarks.
    std::shared_ptr<WyvoInstruction> createFromDirection(const WyvoDirectionPtr& direction) const;
    // A step with every field unset.
    std::shared_ptr<WyvoInstruction> createEmpty() const;

    // Landmark steps of createFromDirection. The view cone stands at the step's origin and looks at its
    // turn point (else its completion point; a gaze of 0 without either) with the factory's limits and
    // layers; a step without controller, or whose origin's map the venue lacks, gets none. The
    // landmarks are those the navigation object finds in that cone (empty without a cone).
    void setSurroundingDefinitionWithInstruction(const std::shared_ptr<WyvoInstruction>& instruction) const;
    void setSurroundingElementsWithInstruction(const std::shared_ptr<WyvoInstruction>& instruction) const;
    std::shared_ptr<WyvoSurroundingDefinition> getSurroundingDefinitionForInstruction(
        const std::shared_ptr<WyvoInstruction>& instruction) const;

    int visualLimitRight() const { return visualLimitRight_; }
    int visualLimitLeft() const { return visualLimitLeft_; }
    int visualRange() const { return visualRange_; }
    const std::vector<std::string>& layersOfInterest() const { return layersOfInterest_; }
    const std::vector<std::string>& visualObstacles() const { return visualObstacles_; }
    const WyvoControllerRef& controller() const { return controller_; }
    std::shared_ptr<WyvoNavigation> navKit() const { return navKit_.lock(); }

  private:
    int visualLimitRight_ = kDefaultVisualLimit;
    int visualLimitLeft_ = kDefaultVisualLimit;
    int visualRange_ = kDefaultVisualRange;
    std::vector<std::string> layersOfInterest_{kDefaultLayerOfInterest};
    std::vector<std::string> visualObstacles_;
    WyvoControllerRef controller_;
    std::weak_ptr<WyvoNavigation> navKit_;
};

using WyvoInstructionFactoryRef = std::shared_ptr<WyvoInstructionFactory>;

}  // namespace wyvo
