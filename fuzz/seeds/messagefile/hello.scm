/fc|255/fh|-13/fn|Arial/fs|10/ft|1000/bc|128/sp|1/sm|Hello/eo|
