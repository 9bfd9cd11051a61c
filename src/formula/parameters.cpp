#include "formula/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/numbers.h"

namespace hf {

Result<std::vector<FormulaParameter>> parametersWithValues(std::vector<FormulaParameter> parameters,
                                                           std::span<const std::string> assignments) {
    for (const std::string& assignment : assignments) {
        const auto equals = assignment.find('=');
        std::string name = assignment.substr(0, equals);
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const auto p = std::find_if(parameters.begin(), parameters.end(),
                                    [&](const FormulaParameter& q) { return q.name == name; });
        if (equals == std::string::npos || p == parameters.end()) return hf::refused("公式没有参数“" + name + "”");
        const std::string_view text = std::string_view(assignment).substr(equals + 1);
        double value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
            return hf::refused("参数" + name + "的值“" + std::string(text) + "”不是数");
        if (value < p->least || value > p->most)
            return hf::refused("参数" + name + "必须在" + shortestText(p->least) + "至" + shortestText(p->most) +
                               "之间");
        p->value = value;
    }
    return parameters;
}

}  // namespace hf
