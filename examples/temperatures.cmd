vemra32 -n examples/temperatures.txt
