#pragma once

struct StandinState;

// Bulk demo data for measuring the console with a large shop (zarn-standin --demo --bulk): after the demo
// data, the demo seller gets `products` more products (copies of the demo ones under new ids and names)
// and the conversation "12" gets `messages` more messages, older than the demo ones; among the newest of
// them every fourth is a photo of its own.
void seedBulkData(StandinState &state, int products = 10000, int messages = 5000);
