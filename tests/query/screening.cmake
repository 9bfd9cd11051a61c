# Tests of formulas, conditions and the screening run (hefeng_add_test).
