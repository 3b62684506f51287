#pragma once

#include <QString>

namespace Mailcore {

// What a send needs of the progress window: its visibility, the count text and the step text.
class ProgressView {
public:
    static constexpr auto IdleCount = "Sending emails...";

    virtual ~ProgressView() = default;

    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void SetCount(const QString& text) = 0;
    virtual void SetStep(const QString& text) = 0;
};

} // namespace Mailcore
