#pragma once

#include "shell/screen.h"

namespace hf {

// The wait window "查找股票" shown while the screening run works; it has no controls.
class SearchNoticeScreen final : public Screen {
    Q_OBJECT
public:
    explicit SearchNoticeScreen(AppContext& context);
};

}  // namespace hf
