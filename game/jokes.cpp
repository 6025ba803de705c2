// The jokes and the two bat bitmaps, as the block of built-in data that start-up reads.
// Every item is followed by one comma; texts stand in double quotes, numbers are bare.
#include "state.hpp"

// Adjacent string literals join at compile time, so JOKE("Boo.") becomes the single literal
// \"Boo.\", with the joke in double quotes and one comma after it, as the item format above asks.
// The argument must itself be a string literal, because a variable or expression placed between
// the literals would not compile. Quotes inside the jokes are written as single quotes, so the
// text between an item's double quotes holds no double quote of its own.
#define JOKE(text) "\"" text "\","

// The extern gives this const external linkage, which a namespace-scope const would otherwise
// lack, so the declaration in state.hpp names this object. As a view over one string literal, the
// block sits in static storage and needs no allocation. read_builtin_data consumes it strictly in
// order: strings until "EOD", taking at most 100 items to fit joke_list(1..100), then 256 numbers
// into bat_bitmap_b and 256 more into bat_bitmap_a. Each group of 16 numbers fills columns 0 to 15
// of one bitmap row, so the two bitmaps must appear here in that read order.
extern const std::string_view game_data_block =
    JOKE("What is in a ghost's nose? Boo-gers.")
    JOKE("Why did the vampire take up painting? He wanted to draw blood.")
    JOKE("What do you call a pumpkin that guards the patch? A security gourd.")
    JOKE("Why did the skeleton become a comedian? He had a great funny bone.")
    JOKE("Where does a ghost go on vacation? Mali-boo.")
    JOKE("Why was the witch top of her class? She aced every spelling test.")
    JOKE("What did the mummy say to end the meeting? 'Let's wrap this up!'")
    JOKE("Why do vampires never get asked to barbecues? They always bring a stake.")
    JOKE("What do zombies pour milk on at breakfast? Brain flakes.")
    JOKE("Why did the werewolf book a haircut? He was having a bad hair moon.")
    JOKE("What instrument does a skeleton play? The trom-BONE.")
    JOKE("How does a vampire begin a formal letter? 'Tomb it may concern.'")
    JOKE("Why did the gravedigger write a novel? He had a great plot.")
    JOKE("What does a witch use to hold her hair in place? Scare spray.")
    JOKE("Why was the jack-o'-lantern so frightened? It had no guts.")
    JOKE("What do owls shout on Halloween? 'Happy Owl-oween!'")
    JOKE("What does a ghost order at the coffee shop? A boo-berry muffin and a scream latte.")
    JOKE("Why did the spider open a computer shop? It was brilliant at building websites.")
    JOKE("Why don't zombies ever show up late? They are always dead on time.")
    JOKE("What kind of boat does a vampire sail? A blood vessel.")
    JOKE("Why did the witch sell her old broom? She wanted a vroom-stick.")
    JOKE("Why do skeletons hate winter? The cold wind goes right through them.")
    JOKE("Why did the vampire lose his job at the blood bank? He was caught drinking on the job.")
    JOKE("What did the pumpkin cry when it lost its stem? 'Oh my gourd!'")
    JOKE("Why do werewolves make great comedians? They always leave the crowd howling.")
    JOKE("Why did the mummy finally take a holiday? He really needed to unwind.")
    JOKE("What fruit does a vampire like best? A neck-tarine.")
    JOKE("How do you mend a cracked jack-o'-lantern? With a pumpkin patch.")
    JOKE("Why was the vampire a hopeless goalkeeper? He was terrified of crosses.")
    JOKE("What did the vampire tell his dentist? Fang you very much!")
    JOKE("Why did the ghost join the football team? They needed more team spirit.")
    JOKE("Why did Frankenstein's monster burst out laughing? Someone had him in stitches.")
    JOKE("How does a witch check the time? She looks at her witch watch")
    JOKE("Why did the skeleton cross the road? To visit the body shop.")
    JOKE("Why do ghosts love riding elevators? It really lifts their spirits.")
    JOKE("Why did the zombie stay home from school? He was feeling rotten.")
    JOKE("Why did the witch put her broom in the washer? She wanted a clean sweep.")
    JOKE("What do bats do after school? They just hang out with friends.")
    JOKE("Why did the vampire go to the orthodontist? He wanted to improve his bite.")
    JOKE("Why did the black cat wear a sheet? It wanted to give everyone paws.")
    JOKE("Why didn't the ghost eat any birthday cake? He had no stomach for it.")
    JOKE("Why was the vampire so grumpy at noon? He was dead tired.")
    JOKE("Why do mummies make excellent spies? They keep everything under wraps.")
    JOKE("What does a skeleton say before dinner? Bone appetit!")
    JOKE("Why did the ghoul take the bus to class? It was the first day of ghoul school.")
    JOKE("What do you call a haunted chicken? A poultry-geist.")
    JOKE("What did the witch say when her potion was ready? That looks brew-tiful!")
    JOKE("What does a ghost pour into his tea? Evaporated milk.")
    JOKE("What kind of street does a ghost haunt? A dead end.")
    JOKE("Tell me, why did the skeleton skip the party? He had no body to go with.")
    JOKE("Why did the ghost cross the road?  To scare the chickens on the other side.")
    JOKE("Why did the monster gulp down a lamp? He wanted a light snack.")
    JOKE("What do ghosts wear on rainy days? Boo-ts and a plastic sheet.")
    JOKE("Why did the werewolf visit the vet? He was feeling a little ruff.")
    JOKE("Why are graveyards so quiet? Everyone there is dead serious.")
    JOKE("Why did the witch's black cat go to school? To study hiss-tory.")
    JOKE("What music do mummies dance to at parties? Nothing but wrap")
    JOKE("Why are black cats such good singers? They are very mew-sical!")
    JOKE("Why did the three witches wear name tags to the big Halloween party? So no-one had to ask which witch is which.")
    JOKE("What do you call a witch at the seaside? A sand-witch.")
    JOKE("Why are zombies never lonely? They can always dig up a friend.")
    JOKE("What is a vampire's favourite sport? Bat-minton!")
    JOKE("Why was the ghost so bad at lying? You could see right through his stories.")
    JOKE("Why did the spider join the baseball team? It was brilliant at catching flies.")
    JOKE("What do witches devour? Spell-ghetti.")
    JOKE("What do you call a ghost that cries all night? A boo-hoo.")
    JOKE("Why did the headless horseman start a business? He wanted to get ahead in life.")
    JOKE("Why do vampires never get asked to barbecues? They always bring a stake.")  // the 8th again
    JOKE("What does a baby ghost ride at the fair? The scary-go-round.")
    JOKE("Why did the cauldron go to a therapist? It had too much bubbling up inside.")
    JOKE("What do ghosts use to wash their hair? Sham-BOO!")
    JOKE("Why did Dracula become an accountant? Counting came naturally to him.")
    JOKE("EOD")

    // bat_bitmap_b, wings raised: 16 rows of 16 values, top row first, each row from the left.
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,1,1,0,0,0,0,0,0,0,1,1,0,0,0,"  // ..##.......##...
    "1,1,0,0,1,0,0,1,0,0,1,0,0,1,1,0,"  // ##..#..#..#..##.
    "0,0,0,0,0,1,1,1,1,1,0,0,0,0,0,0,"  // .....#####......
    "0,0,0,0,0,0,1,1,1,0,0,0,0,0,0,0,"  // ......###.......
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................

    // bat_bitmap_a, wings lowered.
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    "0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,"  // .......#........
    "0,0,0,0,0,1,1,1,1,1,1,0,0,0,0,0,"  // .....######.....
    "0,0,0,0,1,0,1,1,1,0,0,1,0,0,0,0,"  // ....#.###..#....
    "0,0,0,1,0,0,0,0,0,0,0,0,1,0,0,0,"  // ...#........#...
    "0,0,1,0,0,0,0,0,0,0,0,0,0,1,0,0,"  // ..#..........#..
    "0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,0,"  // .#............#.
    "0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,0,"  // .#............#.
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"  // ................
    ;

#undef JOKE
