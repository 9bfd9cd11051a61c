#pragma once

// The small store the fuzz targets start every input from: a generated market appended to a
// fresh data directory once per process, then copied for each input.

#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "store/startup.h"

namespace hf::fuzz {

// scratch()/template: `stocks` generated stocks of `days` days each, made on the first call.
inline const fs::path& demoStore(int stocks, int days) {
    static const fs::path dir = [stocks, days] {
        const fs::path d = freshDir("template");
        check(prepareStore(d).empty(), "template store prepared");
        DemoImportOptions o;
        o.stocks = stocks;
        o.days = days;
        check(writeImportFile(scratch() / "demo.day", makeDemoImport(o)).ok(), "demo import written");
        AppendOptions a;
        a.flush = false;
        check(!appendImportFile(d, scratch() / "demo.day", a).error, "demo import appended");
        return d;
    }();
    return dir;
}

}  // namespace hf::fuzz
