/*
 * Provides the standard indicators as formula texts built into the program, with a lookup by name
 * and a test for the names the chart draws with its own code. table() builds a function-local
 * static vector on its first call and returns the same vector after that. builtinFormulas and
 * builtinFormula both read from it, so the span and the pointers they return stay valid for the
 * rest of the run. Each row pairs a FormulaText (name, text, parameters) with a short title and a
 * flag saying whether its lines are prices.
 */
#include "formula/builtin_formulas.h"

#include <algorithm>
#include <vector>

namespace hf {
namespace {

// One row per indicator: its name, what it measures, its text and its parameters (name,
// default, least, most). The texts keep the usual published definitions; where a definition
// fixes the first days (KDJ's K and D start at 50) the text says so in a comment.
const std::vector<BuiltinFormula>& table() {
    // Built once, on the first call to table(). Only MA, BOLL and EXPMA give the third field as
    // true. Every other row leaves overPrices at its default false, so its lines are not treated
    // as prices. The row order here is the order builtinFormulas returns.
    static const std::vector<BuiltinFormula> formulas = {
        {{"MA",
          "MA1:MA(CLOSE,M1);\n"
          "MA2:MA(CLOSE,M2);\n"
          "MA3:MA(CLOSE,M3);\n"
          "MA4:MA(CLOSE,M4);",
          {{"M1", 5, 1, 250}, {"M2", 10, 1, 250}, {"M3", 20, 1, 250}, {"M4", 60, 1, 250}}},
         "均线",
         true},
        {{"MACD",
          "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\n"
          "DEA:EMA(DIF,MID);\n"
          "MACD:(DIF-DEA)*2,COLORSTICK;",
          {{"SHORT", 12, 2, 200}, {"LONG", 26, 2, 200}, {"MID", 9, 2, 200}}},
         "平滑异同平均"},
        {{"KDJ",
          "{不足N天时取已有的天数；最高等于最低时RSV取50；K、D从50起步}\n"
          "HH:=IF(BARSCOUNT(CLOSE)>=N,HHV(HIGH,N),HHV(HIGH,0));\n"
          "LL:=IF(BARSCOUNT(CLOSE)>=N,LLV(LOW,N),LLV(LOW,0));\n"
          "RSV:=IF(HH>LL,(CLOSE-LL)/(HH-LL)*100,50);\n"
          "K:SMA(IF(BARSCOUNT(CLOSE)=1,(RSV+(M1-1)*50)/M1,RSV),M1,1);\n"
          "D:SMA(IF(BARSCOUNT(CLOSE)=1,(K+(M2-1)*50)/M2,K),M2,1);\n"
          "J:3*K-2*D;",
          {{"N", 9, 1, 100}, {"M1", 3, 1, 100}, {"M2", 3, 1, 100}}},
         "随机指标"},
        {{"RSI",
          "{一段时间没有涨跌时取50}\n"
          "LC:=REF(CLOSE,1);\n"
          "U1:=SMA(MAX(CLOSE-LC,0),N1,1);\n"
          "A1:=SMA(ABS(CLOSE-LC),N1,1);\n"
          "U2:=SMA(MAX(CLOSE-LC,0),N2,1);\n"
          "A2:=SMA(ABS(CLOSE-LC),N2,1);\n"
          "U3:=SMA(MAX(CLOSE-LC,0),N3,1);\n"
          "A3:=SMA(ABS(CLOSE-LC),N3,1);\n"
          "RSI1:IF(A1>0,U1/A1*100,50);\n"
          "RSI2:IF(A2>0,U2/A2*100,50);\n"
          "RSI3:IF(A3>0,U3/A3*100,50);",
          {{"N1", 6, 2, 120}, {"N2", 12, 2, 250}, {"N3", 24, 2, 500}}},
         "相对强弱"},
        {{"BOLL",
          "BOLL:MA(CLOSE,M);\n"
          "UB:BOLL+P*STD(CLOSE,M);\n"
          "LB:BOLL-P*STD(CLOSE,M);",
          {{"M", 20, 2, 120}, {"P", 2, 1, 10}}},
         "布林线",
         true},
        {{"DMI",
          "TR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);\n"
          "HD:=HIGH-REF(HIGH,1);\n"
          "LD:=REF(LOW,1)-LOW;\n"
          "DMP:=SUM(IF(HD>0 AND HD>LD,HD,0),N);\n"
          "DMM:=SUM(IF(LD>0 AND LD>HD,LD,0),N);\n"
          "PDI:DMP*100/TR;\n"
          "MDI:DMM*100/TR;\n"
          "ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);\n"
          "ADXR:(ADX+REF(ADX,M))/2;",
          {{"N", 14, 2, 90}, {"M", 6, 1, 60}}},
         "趋向指标"},
        {{"ASI",
          "LC:=REF(CLOSE,1);\n"
          "AA:=ABS(HIGH-LC);\n"
          "BB:=ABS(LOW-LC);\n"
          "CC:=ABS(HIGH-REF(LOW,1));\n"
          "DD:=ABS(LC-REF(OPEN,1));\n"
          "R:=IF(AA>BB AND AA>CC,AA+BB/2+DD/4,IF(BB>CC AND BB>AA,BB+AA/2+DD/4,CC+DD/4));\n"
          "X:=CLOSE-LC+(CLOSE-OPEN)/2+LC-REF(OPEN,1);\n"
          "SI:=16*X/R*MAX(AA,BB);\n"
          "ASI:SUM(SI,M1);\n"
          "ASIT:MA(ASI,M2);",
          {{"M1", 26, 1, 100}, {"M2", 10, 1, 100}}},
         "振动升降"},
        {{"MFI",
          "TYP:=(HIGH+LOW+CLOSE)/3;\n"
          "V1:=SUM(IF(TYP>REF(TYP,1),TYP*VOL,0),N)/SUM(IF(TYP<REF(TYP,1),TYP*VOL,0),N);\n"
          "MFI:100-(100/(1+V1));",
          {{"N", 14, 2, 100}}},
         "资金流量"},
        {{"PSY",
          "PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;\n"
          "PSYMA:MA(PSY,M);",
          {{"N", 12, 2, 100}, {"M", 6, 1, 100}}},
         "心理线"},
        {{"ADTM",
          "DTM:=IF(OPEN<=REF(OPEN,1),0,MAX(HIGH-OPEN,OPEN-REF(OPEN,1)));\n"
          "DBM:=IF(OPEN>=REF(OPEN,1),0,MAX(OPEN-LOW,OPEN-REF(OPEN,1)));\n"
          "STM:=SUM(DTM,N);\n"
          "SBM:=SUM(DBM,N);\n"
          "ADTM:IF(STM>SBM,(STM-SBM)/STM,IF(STM=SBM,0,(STM-SBM)/SBM));\n"
          "MAADTM:MA(ADTM,M);",
          {{"N", 23, 5, 100}, {"M", 8, 2, 100}}},
         "动态买卖气"},
        {{"ARBR",
          "AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100;\n"
          "BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100;",
          {{"N", 26, 2, 120}}},
         "人气意愿"},
        {{"CCI",
          "TYP:=(HIGH+LOW+CLOSE)/3;\n"
          "CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));",
          {{"N", 14, 2, 100}}},
         "商品路径"},
        {{"WR",
          "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));\n"
          "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));",
          {{"N", 10, 2, 100}, {"N1", 6, 2, 100}}},
         "威廉指标"},
        {{"BIAS",
          "BIAS1:(CLOSE-MA(CLOSE,N1))/MA(CLOSE,N1)*100;\n"
          "BIAS2:(CLOSE-MA(CLOSE,N2))/MA(CLOSE,N2)*100;\n"
          "BIAS3:(CLOSE-MA(CLOSE,N3))/MA(CLOSE,N3)*100;",
          {{"N1", 6, 1, 300}, {"N2", 12, 1, 300}, {"N3", 24, 1, 300}}},
         "乖离率"},
        {{"OBV",
          "VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);\n"
          "OBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0);\n"
          "MAOBV:MA(OBV,M);",
          {{"M", 30, 2, 100}}},
         "能量潮"},
        {{"TRIX",
          "MTR:=EMA(EMA(EMA(CLOSE,N),N),N);\n"
          "TRIX:(MTR-REF(MTR,1))/REF(MTR,1)*100;\n"
          "MATRIX:MA(TRIX,M);",
          {{"N", 12, 3, 100}, {"M", 9, 1, 100}}},
         "三重指数平滑"},
        {{"EXPMA",
          "EXP1:EMA(CLOSE,M1);\n"
          "EXP2:EMA(CLOSE,M2);",
          {{"M1", 12, 1, 1000}, {"M2", 50, 1, 1000}}},
         "指数平均线",
         true},
        {{"DMA",
          "DIF:MA(CLOSE,N1)-MA(CLOSE,N2);\n"
          "DIFMA:MA(DIF,M);",
          {{"N1", 10, 2, 60}, {"N2", 50, 2, 250}, {"M", 10, 1, 100}}},
         "平行线差"},
        {{"VR",
          "TH:=SUM(IF(CLOSE>REF(CLOSE,1),VOL,0),N);\n"
          "TL:=SUM(IF(CLOSE<REF(CLOSE,1),VOL,0),N);\n"
          "TQ:=SUM(IF(CLOSE=REF(CLOSE,1),VOL,0),N);\n"
          "VR:100*(TH*2+TQ)/(TL*2+TQ);\n"
          "MAVR:MA(VR,M);",
          {{"N", 26, 5, 300}, {"M", 6, 1, 100}}},
         "成交量变异率"},
        {{"CR",
          "MID:=REF(HIGH+LOW,1)/2;\n"
          "CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100;\n"
          "MA1:REF(MA(CR,M1),INTPART(M1/2.5+1));\n"
          "MA2:REF(MA(CR,M2),INTPART(M2/2.5+1));\n"
          "MA3:REF(MA(CR,M3),INTPART(M3/2.5+1));\n"
          "MA4:REF(MA(CR,M4),INTPART(M4/2.5+1));",
          {{"N", 26, 5, 300}, {"M1", 10, 1, 100}, {"M2", 20, 1, 100}, {"M3", 40, 1, 100}, {"M4", 62, 1, 100}}},
         "带状能量线"},
        {{"EMV",
          "VOLUME:=MA(VOL,N)/VOL;\n"
          "MID:=100*(HIGH+LOW-REF(HIGH+LOW,1))/(HIGH+LOW);\n"
          "EMV:MA(MID*VOLUME*(HIGH-LOW)/MA(HIGH-LOW,N),N);\n"
          "MAEMV:MA(EMV,M);",
          {{"N", 14, 2, 90}, {"M", 9, 2, 60}}},
         "简易波动"},
    };
    // Every call returns a reference to the same static vector, which is never modified after it
    // is built.
    return formulas;
}

}  // namespace

// A read-only span over the whole static table, in table order.
std::span<const BuiltinFormula> builtinFormulas() { return table(); }

// Compares the full name exactly and case-sensitively, so "ma" finds nothing while "MA" finds the
// first row. Returns the address of the row inside the static vector, or nullptr.
const BuiltinFormula* builtinFormula(std::string_view name) {
    for (const BuiltinFormula& b : table())
        if (b.formula.name == name) return &b;
    return nullptr;
}

// Exact match against a fixed list of five names. EXPMA also has overPrices set but is not in this
// list, so it is not treated as drawn natively.
bool drawnNativelyByChart(std::string_view name) {
    // std::ranges::find scans this array; the result is compared with the array's end to decide
    // whether the name was found.
    static constexpr std::string_view kNative[] = {"MA", "MACD", "KDJ", "RSI", "BOLL"};
    return std::ranges::find(kNative, name) != std::end(kNative);
}

}  // namespace hf
