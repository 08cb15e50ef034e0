#pragma once
// The look of a geometry's surface. A material property holds arbitrary contents (a colour, an
// image, ...); the scene graph stores them and never interprets them.
#include <any>
#include <memory>
#include <string>

namespace scn {

struct SCNMaterialProperty {
    std::any contents;

    // The contents when they hold a T, else null.
    template <class T>
    const T* contentsAs() const {
        return std::any_cast<T>(&contents);
    }
};

class SCNMaterial {
  public:
    static std::shared_ptr<SCNMaterial> material() { return std::make_shared<SCNMaterial>(); }

    std::string name;
    SCNMaterialProperty diffuse;
    bool isDoubleSided = false;
};

}  // namespace scn
