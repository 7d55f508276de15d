// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
