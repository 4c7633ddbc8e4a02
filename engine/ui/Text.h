#pragma once
// A UI text label. Its box comes from the RectTransform on the same object; the text is laid out
// inside it by `alignment`.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    float fontSize = 48;  // reference pixels
    TextAlignment alignment = TextAlignment::Center;
};

}  // namespace engine
