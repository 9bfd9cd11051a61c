// Writes a generated whole-market store in the store format.
//
//   scale_store DIR [--stocks 5300] [--length-scale 1.0] [--seed 1]
#include <cstdio>
#include <iostream>
#include <string>

#include "scale_store.h"

// Builds the store at argv[1] from the generated stock list and prints how many day records were
// written.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: scale_store DIR [--stocks N] [--length-scale F] [--seed S]\n";
        return 2;
    }
    int stocks = 5300;
    double lengthScale = 1.0;
    unsigned seed = 1;
    // Options are read as name and value pairs from argv[2] on; an unknown name skips its value,
    // and a final name with no value is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--stocks")
            stocks = std::stoi(argv[i + 1]);
        else if (a == "--length-scale")
            lengthScale = std::stod(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    // The one seed goes to both the stock list and the record writer.
    const auto records = hf::bench::writeScaleStore(argv[1], hf::bench::scaleStocks(stocks, lengthScale, seed), seed);
    std::printf("%d stocks, %lld day records\n", stocks, static_cast<long long>(records));
    return 0;
}
