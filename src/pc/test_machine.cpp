// The test machine (being written).
