# Tests of the lists, the result list and the query screen (hefeng_add_test).
